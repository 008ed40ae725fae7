/*
 * Checks how melee blockers and enemy creeps pair up, hold each other and separate. A claim links
 * the two Blocks, and reaching the destination turns the claim into a hold. The first group of
 * tests drives these transitions by hand through Claim, Hold and Update, so nothing walks there.
 * The second group also steps the movement system, so that arriving, waiting and walking home
 * result from movement. State lives in both partners' Blocks, which is why tests often inspect the
 * creep as well as the blocker.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/match/GeneratedRecords.h"
#include "simulation/match/SystemSetup.h"
#include "simulation/targeting/MeleeBlocking.h"
#include "simulation/targeting/MovementSystem.h"
#include "simulation/units/ConfigurationValue.h"
#include "tests/simulation/combat/CombatFixture.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using testing::Fx;
using testing::Player0;
using testing::Player1;
using testing::Ratio;

// Blocking is targeting's, but its melee units fight with combat's abilities: the match's list.
class BlockingTest : public testing::CombatTest {
 protected:
  BlockingTest() : testing::CombatTest(SystemSetup::CreateSystems()) {}

  // A walking enemy creep of player 1 facing +x, blockable.
  EntityHandle BlockableCreep(FixedPoint x, FixedPoint y = Fx(-1)) {
    const EntityHandle creep = Creep(Player1, x, y);
    auto& store = frame_.Entities();
    // The facing matters beyond looks: a blocker's standing place lies on the side the creep
    // faces, so for a creep at x = 2 facing +x it is to the right of 2.
    store.Get<VeyTransform>(creep).Direction = {Fx(1), {}, {}};
    Block& block = store.AddOrGet<Block>(creep);
    block.XOffset = Ratio(1, 10);
    store.AddOrGet<FollowPath>(creep).SetIsEnabled(true, creep);
    return creep;
  }
  // A player-0 blocker at its post (x, y), enabled and Idle.
  EntityHandle Blocker(FixedPoint x = {}, FixedPoint y = Fx(-1), EntityHandle entity = EntityHandle::None) {
    auto& store = frame_.Entities();
    // An entity passed in is fitted out in place, which lets a test turn a caster, or an entity
    // chosen for its index, into a blocker.
    if (!entity.IsValid()) entity = store.Create();
    store.AddOrGet<Owner>(entity).Player = Player0;
    store.AddOrGet<VeyTransform>(entity).Position = {x, y, {}};
    GiveHealth(entity, Fx(50));
    store.AddOrGet<Unit>(entity).State = UnitState::Idle;
    Block& block = store.AddOrGet<Block>(entity);
    block.Range = Fx(1);
    block.XOffset = Ratio(1, 5);
    block.IdlePosition = {x, y};
    // Blockers can walk from the start; a test about one that cannot has to take the Movement away
    // or change it.
    Walker(entity);
    return entity;
  }
  // Gives the unit a Movement of speed 1 (board units per second).
  void Walker(EntityHandle entity) {
    Movement& movement = frame_.Entities().AddOrGet<Movement>(entity);
    movement.entity = entity;
    movement.Enabled = true;
    movement.Speed = Fx(1);
  }
  Block& B(EntityHandle entity) { return frame_.Entities().Get<Block>(entity); }
  bool Claim(EntityHandle blocker, EntityHandle creep) { return B(blocker).BlockTarget(frame_, blocker, creep); }
  // Claimed and arrived: the blocker holds the creep.
  void Hold(EntityHandle blocker, EntityHandle creep) {
    // A failed ASSERT leaves only this helper, not the calling test, which would run on with an
    // unclaimed creep. Arrival is reported directly, so the blocker need not stand near the creep.
    ASSERT_TRUE(Claim(blocker, creep));
    B(blocker).OnDestinationReached(frame_, blocker);
  }
  // Runs the block state machine of one entity only. A partner's change may show on the other side
  // only when that one is updated too, so tests choose the order.
  void Update(EntityHandle entity) { MeleeBlocking::Update(frame_, entity); }
  // Every tile of a 10 by 4 grid (x 0..10, y -4..0) is a path tile.
  void PathGrid() {
    auto& store = frame_.Entities();
    const EntityHandle entity = store.Create();
    const auto types = frame_.Heap().AllocateList<TileType>(40);
    for (int i = 0; i < 40; ++i) frame_.Heap().ResolveList(types).Add(TileType::Path);
    GridManager& grid = store.AddOrGet<GridManager>(entity);
    grid.ColumnCount = 10;
    grid.RowCount = 4;
    grid.TileSize = Fx(1);
    grid.TileTypes = types;
  }
};

TEST_F(BlockingTest, BlockersOfOneCreepBecomePrimaryThenUpperLowerAndADrawnSide) {
  const EntityHandle creep = BlockableCreep(Fx(2));
  struct Step {
    BlockState state;
    bool up;
  };
  const Step steps[] = {{BlockState::MovingToBlock, false},
                        {BlockState::MovingToBlockSecondary, true},
                        {BlockState::MovingToBlockSecondary, false}};
  std::vector<EntityHandle> blockers;
  for (const Step& step : steps) {
    const EntityHandle blocker = Blocker();
    blockers.push_back(blocker);
    ASSERT_TRUE(Claim(blocker, creep));
    EXPECT_EQ(B(blocker).State, step.state);
    EXPECT_EQ(B(blocker).Target, creep);
    if (step.state == BlockState::MovingToBlockSecondary) {
      EXPECT_EQ(static_cast<bool>(B(blocker).BlockingSecondaryUp), step.up);
    }
  }
  // Claims by secondaries leave the creep's target alone: it keeps pointing to the primary, and
  // the secondaries appear only in the two counters.
  EXPECT_EQ(B(creep).State, BlockState::WaitingForBlockerToArrive);
  EXPECT_EQ(B(creep).Target, blockers[0]);
  EXPECT_EQ(B(creep).BlockedSecondaryUpCount, 1);
  EXPECT_EQ(B(creep).BlockedSecondaryDownCount, 1);

  // Both sides taken: the fourth draws one, and the side it got is the one counted.
  const EntityHandle fourth = Blocker();
  ASSERT_TRUE(Claim(fourth, creep));
  // The draw is read back instead of fixed in advance. Going up gives counts of 2 and 1, going
  // down 1 and 2; a counter that disagreed with the flag would later be released on the wrong
  // side.
  const bool up = B(fourth).BlockingSecondaryUp;
  EXPECT_EQ(B(creep).BlockedSecondaryUpCount, up ? 2 : 1);
  EXPECT_EQ(B(creep).BlockedSecondaryDownCount, up ? 1 : 2);
}

TEST_F(BlockingTest, ClaimsAreRefusedForCreepsThatCannotBeBlockedAndBySecondariesForClaimedOnes) {
  const EntityHandle held = BlockableCreep(Fx(2));
  const EntityHandle primary = Blocker();
  // The two claimants differ in rank: the primary has arrived and holds the creep, while the
  // secondary is still walking to it. Both stay in these states through the refusals below.
  Hold(primary, held);
  const EntityHandle secondary = Blocker();
  ASSERT_TRUE(Claim(secondary, held));

  const EntityHandle noBlock = Creep(Player1, Fx(3), Fx(-1));
  const EntityHandle ignoring = BlockableCreep(Fx(3));
  B(ignoring).IgnoreBlock = true;
  const EntityHandle disabled = BlockableCreep(Fx(3));
  B(disabled).IsDisabled = true;
  const EntityHandle claimed = BlockableCreep(Fx(3));
  ASSERT_TRUE(Claim(Blocker(), claimed));
  struct Case {
    const char* name;
    EntityHandle blocker;
    EntityHandle creep;
  };
  for (const Case& c : {Case{"without a Block", primary, noBlock}, Case{"ignoring blocking", primary, ignoring},
                        Case{"disabled", primary, disabled}, Case{"its own creep, by a secondary", secondary, held},
                        Case{"claimed by another, by a secondary", secondary, claimed}}) {
    EXPECT_FALSE(Claim(c.blocker, c.creep)) << c.name;
  }
  // A refused claim must leave the claimant as it was, still tied to its earlier creep.
  EXPECT_EQ(B(primary).State, BlockState::Blocking);
  EXPECT_EQ(B(secondary).State, BlockState::MovingToBlockSecondary);

  // A free creep is worth switching to; the creep left behind is not released by a secondary.
  const EntityHandle free = BlockableCreep(Fx(4));
  ASSERT_TRUE(Claim(secondary, free));
  EXPECT_EQ(B(secondary).State, BlockState::MovingToBlock);
  EXPECT_EQ(B(held).Target, primary);
  EXPECT_EQ(B(held).State, BlockState::Blocked);
}

TEST_F(BlockingTest, APairEndsOnThePartnersNextUpdateWhateverEndedTheOtherSide) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing; they get the
    // frame and the entity whose side is to end.
    void (*end)(Frame&, EntityHandle);
  };
  const Case cases[] = {
      {"dies", [](Frame& f, EntityHandle e) { f.Entities().Get<Health>(e).ForceKill(f, e); }},
      {"is destroyed", [](Frame& f, EntityHandle e) { f.Entities().DestroyInstantly(e); }},
      {"has its block disabled", [](Frame& f, EntityHandle e) { f.Entities().Get<Block>(e).Disable(); }},
      {"ignores blocking", [](Frame& f, EntityHandle e) { f.Entities().Get<Block>(e).IgnoreBlock = true; }},
      {"loses its Block", [](Frame& f, EntityHandle e) { f.Entities().Remove<Block>(e); }},
  };
  for (const Case& c : cases) {
    // The creep's side ends: the blocker walks home.
    EntityHandle creep = BlockableCreep(Fx(2));
    EntityHandle blocker = Blocker();
    Hold(blocker, creep);
    ASSERT_EQ(B(creep).State, BlockState::Blocked);
    // Only one side is ended and only the other is updated, so the survivor has to notice by
    // itself. After destruction its Target is a handle to an entity that no longer exists, and
    // after the removal it names an entity without a Block; both must be recognised before the
    // partner's Block is read.
    c.end(frame_, creep);
    Update(blocker);
    EXPECT_EQ(B(blocker).State, BlockState::MovingToIdle) << "creep " << c.name;
    EXPECT_FALSE(B(blocker).Target.IsValid()) << "creep " << c.name;

    // The blocker's side ends: the creep walks on.
    creep = BlockableCreep(Fx(2));
    blocker = Blocker();
    Hold(blocker, creep);
    c.end(frame_, blocker);
    Update(creep);
    // Idle means different things on the two sides: a creep in Idle walks on along its path,
    // whereas a freed blocker first passes through MovingToIdle to return to its post.
    EXPECT_EQ(B(creep).State, BlockState::Idle) << "blocker " << c.name;
    EXPECT_FALSE(B(creep).Target.IsValid()) << "blocker " << c.name;
  }
}

TEST_F(BlockingTest, ASecondaryBlockerTakesOverWhenThePrimaryIsGoneAndThePairFormsAgain) {
  const EntityHandle creep = BlockableCreep(Fx(2));
  const EntityHandle primary = Blocker();
  const EntityHandle secondary = Blocker();
  Hold(primary, creep);
  Hold(secondary, creep);
  ASSERT_EQ(B(secondary).State, BlockState::BlockingSecondary);
  ASSERT_EQ(B(creep).BlockedSecondaryUpCount, 1);

  B(primary).Disable();  // its death
  Update(secondary);     // the primary still stands: nothing to take over yet
  EXPECT_EQ(B(secondary).State, BlockState::BlockingSecondary);
  // The creep's own update is what lets go of the primary. Until then its Target still names the
  // disabled blocker and the secondary has no vacancy to fill, so the order of these updates
  // decides the result.
  Update(creep);
  ASSERT_EQ(B(creep).State, BlockState::Idle);
  Update(secondary);
  EXPECT_EQ(B(secondary).State, BlockState::MovingToBlock);
  EXPECT_EQ(B(creep).Target, secondary);
  EXPECT_EQ(B(creep).State, BlockState::WaitingForBlockerToArrive);
  // Promotion returns the upper side: the count goes from 1 to 0, or else later secondaries would
  // find a side taken by nobody.
  EXPECT_EQ(B(creep).BlockedSecondaryUpCount, 0);

  B(secondary).OnDestinationReached(frame_, secondary);
  EXPECT_EQ(B(secondary).State, BlockState::Blocking);
  EXPECT_EQ(B(creep).State, BlockState::Blocked);
  // The blocker turns to face the creep.
  EXPECT_EQ(frame_.Entities().Get<VeyTransform>(secondary).Direction.X, -Fx(1));
}

TEST_F(BlockingTest, ABlockerArrivingAtACreepThatLostItsBlockGoesHome) {
  const EntityHandle creep = BlockableCreep(Fx(2));
  const EntityHandle blocker = Blocker();
  ASSERT_TRUE(Claim(blocker, creep));
  frame_.Entities().Remove<Block>(creep);
  // Without the creep's Block there is no offset to stand at, so the answer is the zero vector and
  // not the creep's position.
  EXPECT_EQ(B(blocker).GetTargetPosition(frame_, blocker), FixedVector2{});
  B(blocker).OnDestinationReached(frame_, blocker);
  EXPECT_EQ(B(blocker).State, BlockState::MovingToIdle);
  EXPECT_FALSE(B(blocker).Target.IsValid());
  // A new post given while paired with it frees nothing and keeps the new post.
  ASSERT_TRUE(Claim(blocker, BlockableCreep(Fx(3))));
  // The Block is removed through the blocker's own Target, so the claim remains on the blocker's
  // side alone when the new post is given.
  frame_.Entities().Remove<Block>(B(blocker).Target);
  B(blocker).MoveIdlePositionByUser(frame_, {Fx(5), Fx(-2)}, true);
  EXPECT_EQ(B(blocker).State, BlockState::MovingToIdleByUser);
  EXPECT_EQ(B(blocker).IdlePosition, (FixedVector2{Fx(5), Fx(-2)}));
}

TEST_F(BlockingTest, ANewPostFreesTheCreepOrGivesItsSideBack) {
  struct Case {
    bool secondary;
    bool moving;
    BlockState expected;
  };
  // With moving false the unit is Idle at once; with true it has to walk there as
  // MovingToIdleByUser.
  for (const Case& c : {Case{false, true, BlockState::MovingToIdleByUser}, Case{false, false, BlockState::Idle},
                        Case{true, true, BlockState::MovingToIdleByUser}}) {
    const EntityHandle creep = BlockableCreep(Fx(2));
    const EntityHandle primary = Blocker();
    Hold(primary, creep);
    const EntityHandle moved = c.secondary ? Blocker() : primary;
    if (c.secondary) Hold(moved, creep);
    B(moved).MoveIdlePositionByUser(frame_, {Fx(4), Fx(-6)}, c.moving);
    EXPECT_EQ(B(moved).State, c.expected);
    EXPECT_FALSE(B(moved).Target.IsValid());
    // A departing primary frees the creep, but when a secondary leaves, the primary still holds it
    // and just the upper count falls from 1 to 0.
    EXPECT_EQ(B(creep).State, c.secondary ? BlockState::Blocked : BlockState::Idle);
    EXPECT_EQ(B(creep).BlockedSecondaryUpCount, 0);
    // A side given back never goes below zero.
    B(creep).ReleaseSecondaryBlockerPosition(true);
    EXPECT_EQ(B(creep).BlockedSecondaryUpCount, 0);
  }
}

TEST_F(BlockingTest, WhereABlockerStandsAgainstItsCreep) {
  struct Case {
    const char* name;
    bool hero;
    bool secondaryUp;
    bool secondary;
    FixedPoint facing;
    FixedVector2 expected;
  };
  // Creep at (2, -1) with x offset 0.1, blocker x offset 0.2.
  const FixedPoint y = Fx(-1);
  // The spacing is 0.1 + 0.2 = 0.3, giving x = 2.3 when the creep faces +x and 1.7 when it faces
  // -x. The results are compared exactly, so the sum is formed from the same two ratios the
  // helpers store.
  const FixedPoint spacing = Ratio(1, 10) + Ratio(1, 5);
  // Secondaries stand slightly nearer to the creep in x than the primary does, and off its line in
  // y; both shifts are raw fixed-point units.
  const FixedPoint secondaryX = spacing + FixedPoint::FromRaw(-3275);
  const Case cases[] = {
      {"in front", false, false, false, Fx(1), {Fx(2) + spacing, y}},
      {"in front, creep facing -x", false, false, false, -Fx(1), {Fx(2) - spacing, y}},
      {"a hero a little lower", true, false, false, Fx(1), {Fx(2) + spacing, y + FixedPoint::FromRaw(-655)}},
      {"secondary above", false, true, true, Fx(1), {Fx(2) + secondaryX, y + FixedPoint::FromRaw(6553)}},
      {"secondary below", false, false, true, -Fx(1), {Fx(2) - secondaryX, y - FixedPoint::FromRaw(6553)}},
  };
  for (const Case& c : cases) {
    const EntityHandle creep = BlockableCreep(Fx(2), y);
    frame_.Entities().Get<VeyTransform>(creep).Direction.X = c.facing;
    // Another blocker has to claim first, or the one under test would become the primary instead
    // of a secondary.
    if (c.secondary) {
      ASSERT_TRUE(Claim(Blocker(), creep));
    }
    const EntityHandle blocker = Blocker();
    B(blocker).IsHero = c.hero;
    ASSERT_TRUE(Claim(blocker, creep));
    // Set after the claim, which chooses the side itself: as the only secondary this blocker gets
    // the upper one, so the case below the creep needs the override.
    B(blocker).BlockingSecondaryUp = c.secondaryUp;
    EXPECT_EQ(B(blocker).GetTargetPosition(frame_, blocker), c.expected) << c.name;
  }
  const EntityHandle home = Blocker(Fx(7), Fx(-3));
  B(home).State = BlockState::MovingToIdle;
  EXPECT_EQ(B(home).GetTargetPosition(frame_, home), (FixedVector2{Fx(7), Fx(-3)}));
}

TEST_F(BlockingTest, SpawnCompletionEnablesTheBlockAndLetsTheForcedBlockerClaimTheNewUnit) {
  const EntityHandle old = BlockableCreep(Fx(2));
  const EntityHandle blocker = Blocker();
  Hold(blocker, old);
  const EntityHandle spawned = BlockableCreep(Fx(3));
  B(spawned).IsDisabled = true;
  // The blocker is still holding another creep. Completing the spawn makes it claim the new unit,
  // clears ForceTarget, and sets the old creep free, since a primary that leaves gives up its
  // creep.
  B(spawned).ForceTarget = blocker;
  B(spawned).OnSpawnCompleted(frame_, spawned, true);
  EXPECT_FALSE(B(spawned).IsDisabled);
  EXPECT_FALSE(B(spawned).ForceTarget.IsValid());
  EXPECT_EQ(B(spawned).State, BlockState::WaitingForBlockerToArrive);
  EXPECT_EQ(B(blocker).Target, spawned);
  EXPECT_EQ(B(blocker).State, BlockState::MovingToBlock);
  EXPECT_EQ(B(old).State, BlockState::Idle);

  // A unit that walks no path goes to its post first.
  const EntityHandle soldier = Blocker(Fx(1), Fx(-2));
  B(soldier).IsDisabled = true;
  B(soldier).OnSpawnCompleted(frame_, soldier, false);
  EXPECT_EQ(B(soldier).State, BlockState::MovingToIdle);
}

TEST_F(BlockingTest, TheSearchClaimsANearbyCreepOnAPathOnTicksOfTheBlockersParity) {
  PathGrid();
  const EntityHandle creep = BlockableCreep(Ratio(5, 10), Ratio(-15, 10));
  const EntityHandle even = Blocker({}, Ratio(-15, 10), EntityOfParity(true));
  const EntityHandle odd = Blocker({}, Ratio(-15, 10), EntityOfParity(false));
  // The wider range rules out distance as the reason why this one stays idle. The creep is 0.5
  // away, inside both ranges.
  B(odd).Range = Fx(2);
  B(even).IgnoreBlock = true;
  Update(even);
  Update(odd);
  EXPECT_EQ(B(even).State, BlockState::Idle) << "ignoring blocking";
  EXPECT_EQ(B(odd).State, BlockState::Idle) << "not its tick";
  B(even).IgnoreBlock = false;
  Update(even);
  EXPECT_EQ(B(even).State, BlockState::MovingToBlock);
  EXPECT_EQ(B(creep).Target, even);

  // Off the path tiles nothing is claimed.
  const EntityHandle far = Blocker(Fx(20), Fx(-1), EntityOfParity(true));
  // The creep at 20.5 is well within range 1 of the blocker at 20, but the grid ends at x = 10, so
  // its position has no path tile.
  BlockableCreep(Ratio(205, 10), Fx(-1));
  Update(far);
  EXPECT_EQ(B(far).State, BlockState::Idle);
}

TEST_F(BlockingTest, ConfigurationSetsTheRangeAndFallsBackToHalfAUnit) {
  const EntityHandle blocker = Blocker();
  ConfigurationValue root;
  // An empty configuration must replace the range of 1 that the helper stored, not keep it.
  B(blocker).Configure(frame_, blocker, root, 1);
  EXPECT_EQ(B(blocker).Range, Ratio(1, 2));
  ConfigurationValue range;
  range.Key = "blockRange";
  range.Type = ConfigurationValueType::FP;
  range.FP.Values = {Fx(2), Fx(3)};
  root.Dict.Values.push_back(range);
  // The level counts from 1: level 2 picks the second of the values 2 and 3.
  B(blocker).Configure(frame_, blocker, root, 2);
  EXPECT_EQ(B(blocker).Range, Fx(3));
}

class BlockMovementTest : public BlockingTest {
 protected:
  // A creep walking toward (10, -1).
  EntityHandle WalkingCreep(FixedPoint x) {
    const EntityHandle creep = BlockableCreep(x);
    // With the goal ahead on the same y, a free creep moves in +x only, which later tests read as
    // a growing x.
    frame_.Entities().Get<FollowPath>(creep).TargetPosition = {Fx(10), Fx(-1)};
    Walker(creep);
    return creep;
  }
  FixedVector2 At(EntityHandle entity) {
    const auto& p = frame_.Entities().Get<VeyTransform>(entity).Position;
    return {p.X, p.Y};
  }
  // Runs the movement system alone; a test that needs the block state machine too has to call
  // Update itself.
  void Step() { system_.Update(frame_); }
  MovementSystem system_;
};

TEST_F(BlockMovementTest, ACreepWalksItsPathUntilClaimedAndThenWaitsForItsBlocker) {
  struct Case {
    const char* name;
    bool claimed;
    bool spawning;
    bool moves;
  };
  for (const Case& c : {Case{"free", false, false, true}, Case{"claimed", true, false, false},
                        Case{"still spawning", false, true, false}}) {
    const EntityHandle creep = WalkingCreep(Fx(2));
    if (c.claimed) {
      ASSERT_TRUE(Claim(Blocker(Fx(5)), creep));
    }
    if (c.spawning) frame_.Entities().AddOrGet<Spawn>(creep).State = SpawnState::SpawningAnimation;
    const FixedVector2 before = At(creep);
    Step();
    EXPECT_EQ(At(creep) != before, c.moves) << c.name;
    // Changing position and counting as moving are separate: a spawning creep stays in place yet
    // IsMoving is true, while a claimed one gives false for both.
    EXPECT_EQ(Movement::IsMoving(frame_, creep), !c.claimed) << c.name;
  }
}

TEST_F(BlockMovementTest, ABlockerWalksToItsCreepHoldsItAndGoesHomeWhenItIsGone) {
  const EntityHandle creep = WalkingCreep(Fx(2));
  const EntityHandle blocker = Blocker(Fx(2) + Ratio(3, 10) + Ratio(1, 100), Fx(-1));
  Walker(blocker);
  ASSERT_TRUE(Claim(blocker, creep));
  EXPECT_TRUE(Movement::IsMoving(frame_, blocker));
  Step();  // 0.01 away: one tick's step reaches it
  EXPECT_EQ(B(blocker).State, BlockState::Blocking);
  EXPECT_EQ(B(creep).State, BlockState::Blocked);
  EXPECT_FALSE(Movement::IsMoving(frame_, blocker));
  EXPECT_FALSE(Movement::IsMoving(frame_, creep));
  EXPECT_TRUE(frame_.Entities().Get<Movement>(creep).ShouldPlayStartWalkAnimation);

  frame_.Entities().Get<Health>(creep).ForceKill(frame_, creep);
  Update(blocker);
  EXPECT_EQ(B(blocker).State, BlockState::MovingToIdle);
  // The bound of 60 steps makes a blocker that never gets home fail the check below instead of
  // looping forever.
  for (int i = 0; i < 60 && B(blocker).State != BlockState::Idle; ++i) Step();
  EXPECT_EQ(B(blocker).State, BlockState::Idle);
  // Exact equality: the last step lands on the post itself, not merely near it.
  EXPECT_EQ(At(blocker), B(blocker).IdlePosition);
}

TEST_F(BlockMovementTest, ARunningBehaviourHoldsTheWalkUnlessItCanBeLeftOrCastOnTheMove) {
  struct Case {
    const char* name;
    std::uint8_t performed;  // an ability that has performed can be cancelled
    EAbilityFlags flags;
    BlockState state;
    bool moves;
  };
  // Cancelling serves an order to a new post only: the same cancelable ability holds the unit when
  // it merely goes home. CastWhileMoving lifts that, since nothing has to be cancelled, and
  // CantBeCancelled holds the unit even though the ability has performed.
  const Case cases[] = {
      {"not cancelable, to a new post", 0, static_cast<EAbilityFlags>(0), BlockState::MovingToIdleByUser, false},
      {"cancelable, to a new post", 1, static_cast<EAbilityFlags>(0), BlockState::MovingToIdleByUser, true},
      {"cancelable, home", 1, static_cast<EAbilityFlags>(0), BlockState::MovingToIdle, false},
      {"cast while moving, home", 1, EAbilityFlags::CastWhileMoving, BlockState::MovingToIdle, true},
      {"never cancelled", 1, EAbilityFlags::CantBeCancelled, BlockState::MovingToIdleByUser, false},
  };
  for (const Case& c : cases) {
    UnitBehavior_Ability ability = BlankAbility();
    ability.Flags = c.flags;
    const EntityHandle soldier = Caster({ability});
    Blocker({}, Fx(-1), soldier);
    Walker(soldier);
    Edit(soldier, [&](UnitBehavior_Ability& a) {
      a.State = AbilityState::Running;
      a.PerformCount = c.performed;
    });
    frame_.Entities().Get<Unit>(soldier).RunningBehaviourId = AbilityOf(soldier).Id;
    B(soldier).IdlePosition = {Fx(3), Fx(-1)};
    B(soldier).State = c.state;
    const FixedVector2 before = At(soldier);
    Step();
    EXPECT_EQ(At(soldier) != before, c.moves) << c.name;
  }
}

TEST_F(BlockMovementTest, ARangedAttackerWithTargetsHoldsTheCellItIsRegisteredOn) {
  PathGrid();
  auto& store = frame_.Entities();
  StandingUnitGridManager& grid = store.AddOrGet<StandingUnitGridManager>(store.Create());
  grid.Init();
  // Three conditions must be met to hold: a target, the unit's own entry on its cell and
  // behaviours that are on. Each later case breaks exactly one of them.
  struct Case {
    const char* name;
    bool targets;
    bool registeredItself;
    bool behavioursDisabled;
    bool holds;
  };
  for (const Case& c : {Case{"registered, with targets", true, true, false, true},
                        Case{"without targets", false, true, false, false},
                        Case{"another unit registered", true, false, false, false},
                        Case{"behaviours off", true, true, true, false}}) {
    const EntityHandle target = Creep(Player0, Fx(1), Ratio(-15, 10));
    UnitBehavior_Ability attack = RangedAttack(Fx(3), Fx(1));
    const EntityHandle shooter = Caster({attack}, Fx(2), Ratio(-15, 10));
    store.Get<Owner>(shooter).Player = Player1;
    store.AddOrGet<FollowPath>(shooter).SetIsEnabled(true, shooter);
    store.Get<FollowPath>(shooter).TargetPosition = {Fx(8), Ratio(-15, 10)};
    Walker(shooter);
    if (c.targets) {
      Edit(shooter, [&](UnitBehavior_Ability& a) {
        TargetPosition aim{};
        aim.Target = target;
        frame_.Heap().ResolveList(a.Targets).Add(aim);
      });
    }
    if (c.behavioursDisabled) store.Get<Unit>(shooter).DisableBehaviours();
    std::uint16_t tile = 0;
    // The cell is looked up from the shooter's position, so the entry lies on the tile it stands
    // on. Where another unit should be registered, the target's handle is stored there.
    ASSERT_TRUE(grid.TryGetClosestTile(frame_, At(shooter), tile));
    frame_.Heap().ResolveDictionary(grid.TilesPlayer0).Set(tile, c.registeredItself ? shooter : target);
    const FixedVector2 before = At(shooter);
    Step();
    EXPECT_EQ(At(shooter) == before, c.holds) << c.name;
    store.DestroyInstantly(target);
    store.DestroyInstantly(shooter);
  }
}

// Ticks as the match runs them: the parent link places the child, the block state machines run,
// then the walk. A blocker that its parent holds in place can never reach its creep.
TEST_F(BlockMovementTest, ABlockerItsParentHoldsInPlaceLetsItsCreepGoAndClaimsNoOther) {
  PathGrid();
  struct Case {
    const char* name;
    bool secondary;        // another blocker, still on its way, claimed the creep first
    bool preventMovement;  // the link leaves the child where it walks: it gets there
  };
  for (const Case& c : {Case{"primary", false, false}, Case{"secondary", true, false},
                        Case{"free to walk", false, true}}) {
    auto& store = frame_.Entities();
    const EntityHandle creep = WalkingCreep(Fx(2));
    // From x = 6 the primary has about 3.7 to walk to its place near 2.3, so at speed 1 it is
    // still on its way when the ticks run out, as the final state check requires.
    const EntityHandle primary = c.secondary ? Blocker(Fx(6)) : EntityHandle::None;
    if (c.secondary) {
      ASSERT_TRUE(Claim(primary, creep));
    }
    const EntityHandle parent = store.Create();
    store.AddOrGet<VeyTransform>(parent).Position = {Fx(2), Fx(-2), {}};
    // Searching on every update: its index has the frame's parity, and the creep is in its range.
    const EntityHandle child = Blocker(Fx(2), Fx(-2), EntityOfParity(true));
    Walker(child);
    store.AddOrGet<Parent>(child).Initialize(frame_, parent, child, EAttachPoint::Child1, {false, c.preventMovement, false});
    ASSERT_TRUE(Claim(child, creep));  // as a spawn's forced target is claimed
    // Many ticks are needed because the child goes on searching after it has let go; taking the
    // creep back would stop it again.
    for (int tick = 0; tick < 120; ++tick) {
      store.Get<Parent>(child).Update(frame_, child);
      for (const EntityHandle entity : {child, creep, primary}) {
        if (entity.IsValid()) Update(entity);
      }
      Step();
    }
    if (c.preventMovement) {
      EXPECT_EQ(B(child).State, BlockState::Blocking) << c.name;
      EXPECT_EQ(B(creep).State, BlockState::Blocked) << c.name;
    } else {
      EXPECT_EQ(B(child).State, BlockState::Idle) << c.name << ": back at its post, where its parent holds it";
      EXPECT_FALSE(B(child).Target.IsValid()) << c.name;
      EXPECT_EQ(B(creep).BlockedSecondaryUpCount, 0) << c.name;
      // Without a first blocker, primary is None, so the same line checks that the creep has no
      // target left.
      EXPECT_EQ(B(creep).Target, primary) << c.name << ": the first blocker keeps its claim";
      EXPECT_EQ(B(creep).State, c.secondary ? BlockState::WaitingForBlockerToArrive : BlockState::Idle) << c.name;
      if (!c.secondary) {
        EXPECT_GT(At(creep).X, Fx(3)) << c.name << ": the creep walks on";
      }
    }
    for (const EntityHandle entity : {child, parent, creep, primary}) {
      if (entity.IsValid()) store.DestroyInstantly(entity);
    }
  }
}

// A blocker with no walk of its own (no Movement, or no base speed for its stats to scale) can
// never reach its creep either; one whose walk is only switched off for a while (as a stun does)
// keeps its claim and gets there once it walks again.
TEST_F(BlockMovementTest, ABlockerThatCannotWalkLetsItsCreepGoAndClaimsNoOther) {
  PathGrid();
  enum class Walk { None, ZeroSpeed, NegativeSpeed, OffForAWhile };
  struct Case {
    const char* name;
    Walk walk;
  };
  for (const Case& c : {Case{"no movement", Walk::None}, Case{"zero speed", Walk::ZeroSpeed},
                        Case{"negative speed", Walk::NegativeSpeed}, Case{"movement off for a while", Walk::OffForAWhile}}) {
    auto& store = frame_.Entities();
    const EntityHandle creep = WalkingCreep(Fx(2));
    // Searching on every update: its index has the frame's parity, and the creep is in its range.
    const EntityHandle blocker = Blocker(Fx(2), Fx(-2), EntityOfParity(true));
    if (c.walk == Walk::None) store.Remove<Movement>(blocker);
    if (c.walk == Walk::ZeroSpeed) store.Get<Movement>(blocker).Speed = FixedPoint::Zero();
    if (c.walk == Walk::NegativeSpeed) store.Get<Movement>(blocker).Speed = -Fx(1);
    if (c.walk == Walk::OffForAWhile) store.Get<Movement>(blocker).Enabled = false;
    // The claim is accepted even from a blocker that cannot walk; giving it up happens during the
    // ticks that follow.
    ASSERT_TRUE(Claim(blocker, creep));
    for (int tick = 0; tick < 120; ++tick) {
      // For 30 ticks the blocker stands still with its claim and the creep waits. The remaining 90
      // ticks are for the walk from y = -2 to its place in front of the creep.
      if (tick == 30 && c.walk == Walk::OffForAWhile) store.Get<Movement>(blocker).Enabled = true;
      Update(blocker);
      Update(creep);
      Step();
    }
    if (c.walk == Walk::OffForAWhile) {
      EXPECT_EQ(B(blocker).State, BlockState::Blocking) << c.name;
      EXPECT_EQ(B(creep).State, BlockState::Blocked) << c.name;
    } else {
      EXPECT_FALSE(B(blocker).Target.IsValid()) << c.name;
      EXPECT_FALSE(B(blocker).IsFighting()) << c.name;
      EXPECT_FALSE(B(creep).Target.IsValid()) << c.name;
      EXPECT_EQ(B(creep).State, BlockState::Idle) << c.name;
      // Past x = 3 the creep has covered more than one unit since its start at 2, so it was not
      // held for the whole run.
      EXPECT_GT(At(creep).X, Fx(3)) << c.name << ": the creep walks on";
    }
    store.DestroyInstantly(blocker);
    store.DestroyInstantly(creep);
  }
}

TEST_F(BlockMovementTest, AFreshBarrackSoldierGetsItsBehavioursBackAtItsPost) {
  const EntityHandle soldier = Blocker();
  Walker(soldier);
  frame_.Entities().AddOrGet<TowerBarrackSoldiersDisableActiveAbilities>(soldier);
  TowerBarrackSoldiersDisableActiveAbilities::Initialize(frame_, soldier);
  ASSERT_TRUE(frame_.Entities().Get<Unit>(soldier).HasBehavioursDisabled());
  // A post 0.01 away is reached in a single step. The arrival is what removes the component and
  // gives the behaviours back.
  B(soldier).MoveIdlePositionByUser(frame_, {Ratio(1, 100), Fx(-1)}, true);
  Step();
  EXPECT_EQ(B(soldier).State, BlockState::Idle);
  EXPECT_FALSE(frame_.Entities().Has<TowerBarrackSoldiersDisableActiveAbilities>(soldier));
  EXPECT_FALSE(frame_.Entities().Get<Unit>(soldier).HasBehavioursDisabled());
  // Given back once only: the count does not wrap below zero.
  TowerBarrackSoldiersDisableActiveAbilities::Deinitialize(frame_, soldier);
  EXPECT_FALSE(frame_.Entities().Get<Unit>(soldier).HasBehavioursDisabled());
}

}  // namespace
}  // namespace sim
