/*
 * Checks how a squad entity steers its soldiers and how an owner unit steers its followers, on a
 * real Frame whose only root system is a signal recorder. Nothing ticks by itself: a test builds
 * entities through the fixture helpers, writes states straight into their components, then calls
 * the static Squad or SubUnit functions on the handle it wants updated. Squad members and their
 * offsets sit in two lists in the frame heap, and each soldier's Unit points back to its squad.
 * SubUnitTest reuses the same frame for owners, whose followers take their places from the owner's
 * post and facing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

FixedPoint F(std::int64_t value) { return FixedPoint::FromInt(value); }
FixedPoint Half() { return FixedPoint::Half(); }

// The handler ignores which squad was configured, so the count covers the whole frame; a test that
// reads it should build a single squad.
class ConfiguredRecorder : public ListedSystem, public ISignalOnSquadConfigured {
 public:
  ConfiguredRecorder() : ListedSystem("ConfiguredRecorder", lockstep::SystemKind::SignalOnly) {}
  void OnSquadConfigured(Frame&, EntityHandle) override { ++Count; }
  int Count = 0;
};

class SquadTest : public ::testing::Test {
 protected:
  SquadTest() : context_(RuntimeConfig{}, Systems(), 60, nullptr), frame_(context_) {}

  std::vector<SystemPtr> Systems() {
    std::vector<SystemPtr> roots;
    auto recorder = std::make_unique<ConfiguredRecorder>();
    // The raw pointer has to be taken before the move, which leaves the unique_ptr empty.
    // Ownership goes with the returned vector, so the fixture only observes the recorder.
    recorder_ = recorder.get();
    roots.push_back(std::move(recorder));
    return roots;
  }
  // Transform and idle position start out equal, so a later difference between them comes from the
  // code under test. The squad has no members until Soldier enters them.
  EntityHandle NewSquad(FixedVector2 at = {}) {
    auto& store = frame_.Entities();
    const EntityHandle squad = store.Create();
    store.AddOrGet<VeyTransform>(squad).Position = {at.X, at.Y, {}};
    store.AddOrGet<Squad>(squad).IdlePosition = at;
    store.AddOrGet<Selectable>(squad);
    return squad;
  }
  // A living soldier with a Block at (x, y), entered into the squad at index with offset.
  EntityHandle Soldier(EntityHandle squad, std::int32_t index, FixedVector2 offset, FixedPoint x = {}, FixedPoint y = {}) {
    auto& store = frame_.Entities();
    const EntityHandle soldier = store.Create();
    store.AddOrGet<VeyTransform>(soldier).Position = {x, y, {}};
    UnitSettings settings{};
    // Full health is 10, so a member forced to 5 stands at exactly one half.
    settings.Health.BaseHealth = F(10);
    store.AddOrGet<Health>(soldier).Initialize(frame_, settings, 1);
    // The soldier's link to its squad is set here, while SetEntity below makes the link from squad
    // to soldier; both sides are needed for a complete membership.
    store.AddOrGet<Unit>(soldier).Squad = squad;
    store.AddOrGet<Block>(soldier);
    Squad::SetEntity(frame_, squad, index, soldier, offset);
    return soldier;
  }
  Squad& S(EntityHandle squad) { return frame_.Entities().Get<Squad>(squad); }
  FixedVector3 Position(EntityHandle entity) { return frame_.Entities().Get<VeyTransform>(entity).Position; }

  // Must stay declared above context_: Systems() fills it while context_ is being built, and a
  // later nullptr initializer would wipe the pointer again. frame_ in turn needs a finished
  // context_.
  ConfiguredRecorder* recorder_ = nullptr;
  SimulationContext context_;
  Frame frame_;
};

TEST_F(SquadTest, FillingASquadOfThreeAnnouncesTwoConfigurationsAndKeepsOffsetsByIndex) {
  const EntityHandle squad = NewSquad();
  const EntityHandle a = Soldier(squad, 0, {F(1), {}});
  const EntityHandle b = Soldier(squad, 1, {F(2), {}});
  const EntityHandle c = Soldier(squad, 2, {F(3), {}});
  // Three entries raise the signal twice, not once per member. The count is read before the
  // replacement below, so that call is not part of it.
  EXPECT_EQ(recorder_->Count, 2);
  EXPECT_EQ(S(squad).GetFirstEntityInSquad(frame_), a);
  // Setting an index again replaces its entry.
  Squad::SetEntity(frame_, squad, 1, c, {F(9), {}});
  // The two lists run in parallel: offsets[i] belongs to members[i]. After the replacement they
  // hold a, c, c, because entering c at index 1 neither removes its entry at index 2 nor lengthens
  // the list.
  auto members = frame_.Heap().ResolveList(S(squad).Entities);
  auto offsets = frame_.Heap().ResolveList(S(squad).EntitiesOffsets);
  ASSERT_EQ(members.Count(), 3);
  EXPECT_EQ(members[1], c);
  EXPECT_EQ(offsets[1], (FixedVector2{F(9), {}}));
  static_cast<void>(b);
}

// The middle member is the one destroyed, so a check of only the first or last entry would miss
// it. Update marks the squad for destruction, and the first Update shows that a full squad is left
// alone.
TEST_F(SquadTest, ASquadEndsAsSoonAsAnyMemberIsGone) {
  const EntityHandle squad = NewSquad();
  Soldier(squad, 0, {});
  const EntityHandle second = Soldier(squad, 1, {});
  Soldier(squad, 2, {});
  Squad::Update(frame_, squad);
  EXPECT_FALSE(frame_.Entities().IsDestroyPending(squad));
  frame_.Entities().DestroyInstantly(second);
  Squad::Update(frame_, squad);
  EXPECT_TRUE(frame_.Entities().IsDestroyPending(squad));
}

TEST_F(SquadTest, ABusyMemberMakesTheSquadUnselectableAndHoldsItsAnchor) {
  struct Case {
    const char* name;
    BlockState state;
    // Soldier gives its unit no Selectable, so the loop adds one to the second member to carry
    // this flag.
    bool ownSelectableDisabled;
    bool busy;
  };
  for (const Case& c : {Case{"idle", BlockState::Idle, false, false}, Case{"fighting", BlockState::Blocking, false, true},
                        Case{"held creep side", BlockState::WaitingForBlockerToArrive, false, true},
                        Case{"walking home", BlockState::MovingToIdle, false, true},
                        Case{"walking to a new post", BlockState::MovingToIdleByUser, false, true},
                        Case{"own selection off", BlockState::Idle, true, true}}) {
    // The squad starts at (1, -1), away from where its soldiers stand, so an anchor that was held
    // can be told from one that was recomputed.
    const EntityHandle squad = NewSquad({F(1), F(-1)});
    Soldier(squad, 0, {Half(), {}}, F(3), F(-2));
    const EntityHandle second = Soldier(squad, 1, {-Half(), {}}, F(2), F(-2));
    frame_.Entities().Get<Block>(second).State = c.state;
    frame_.Entities().AddOrGet<Selectable>(second).IsDisabled = c.ownSelectableDisabled;
    Squad::Update(frame_, squad);
    EXPECT_EQ(static_cast<bool>(frame_.Entities().Get<Selectable>(squad).IsDisabled), c.busy) << c.name;
    // Anchored on the last living member, minus its offset; untouched while busy.
    const FixedVector3 expected = c.busy ? FixedVector3{F(1), F(-1), {}} : FixedVector3{F(2) + Half(), F(-2), {}};
    EXPECT_EQ(Position(squad), expected) << c.name;
  }
}

TEST_F(SquadTest, ANewRallyPointSendsEveryMemberToItsOffsetAndFreesTheirCreeps) {
  const EntityHandle squad = NewSquad();
  const EntityHandle a = Soldier(squad, 0, {Half(), {}});
  const EntityHandle b = Soldier(squad, 1, {-Half(), {}});
  const EntityHandle creep = frame_.Entities().Create();
  frame_.Entities().AddOrGet<Block>(creep);
  // The fight must really start here; otherwise the creep being Idle at the end would not show
  // that the new rally point released it.
  ASSERT_TRUE(frame_.Entities().Get<Block>(a).BlockTarget(frame_, a, creep));
  Squad::SetIdlePosition(frame_, squad, {F(4), F(-6)});
  EXPECT_EQ(S(squad).IdlePosition, (FixedVector2{F(4), F(-6)}));
  EXPECT_EQ(Position(squad), (FixedVector3{F(4), F(-6), {}}));
  // Each post is the rally point plus the member's own offset: 4 + 1/2 = 4.5 for a and 4 - 1/2 =
  // 3.5 for b, both at y = -6.
  EXPECT_EQ(frame_.Entities().Get<Block>(a).IdlePosition, (FixedVector2{F(4) + Half(), F(-6)}));
  EXPECT_EQ(frame_.Entities().Get<Block>(b).IdlePosition, (FixedVector2{F(4) - Half(), F(-6)}));
  EXPECT_EQ(frame_.Entities().Get<Block>(a).State, BlockState::MovingToIdleByUser);
  EXPECT_EQ(frame_.Entities().Get<Block>(creep).State, BlockState::Idle);
  EXPECT_TRUE(S(squad).IsMovingToIdleByUser(frame_));
}

TEST_F(SquadTest, QueriesCountMembersThatAreAliveOrHaveNoHealth) {
  const EntityHandle squad = NewSquad({F(5), F(5)});
  // An empty squad: no members, nothing to divide.
  EXPECT_FALSE(S(squad).GetFirstEntityInSquad(frame_).IsValid());
  // With no members there is no maximum health to divide by, so the result is zero; the centre
  // falls back to the squad's own place.
  EXPECT_EQ(S(squad).GetHealthPercentage(frame_), FixedPoint{});
  EXPECT_EQ(S(squad).GetCenterPosition(frame_), (FixedVector3{F(5), F(5), {}}));
  EXPECT_FALSE(S(squad).IsAttackingRanged(frame_));

  // The dead member takes index 0, so finding the living one means skipping past the first entry.
  const EntityHandle dead = Soldier(squad, 0, {F(1), {}}, F(1), F(-2));
  const EntityHandle alive = Soldier(squad, 1, {F(-1), {}}, F(4), F(-4));
  frame_.Entities().Get<Health>(dead).ForceKill(frame_, dead);
  frame_.Entities().Get<Health>(alive).ForceCurrent(F(5));
  EXPECT_EQ(S(squad).GetFirstAliveEntity(frame_), alive);
  // Only the living member enters the ratio: 5 / 10. Counting the dead one's maximum as well would
  // give 5 / 20.
  EXPECT_EQ(S(squad).GetHealthPercentage(frame_), Half());
  // Every member with a transform counts in the centre: ((1+1) + (4-1)) / 2, (-2 - 4) / 2.
  EXPECT_EQ(S(squad).GetCenterPosition(frame_), (FixedVector3{F(5) / F(2), F(-3), {}}));

  // A dead member's fight does not count; a living one's does.
  frame_.Entities().Get<Block>(dead).State = BlockState::Blocking;
  EXPECT_FALSE(S(squad).IsFighting(frame_));
  // Walking towards a target already counts as fighting, before the block itself has begun.
  frame_.Entities().Get<Block>(alive).State = BlockState::MovingToBlock;
  EXPECT_TRUE(S(squad).IsFighting(frame_));
  EXPECT_FALSE(S(squad).IsAttackingRanged(frame_));
}

class SubUnitTest : public SquadTest {
 protected:
  // An owner with a Block post at (2, -3) and a flip animator facing facingX.
  EntityHandle Owner(FixedPoint facingX) {
    auto& store = frame_.Entities();
    const EntityHandle owner = store.Create();
    store.AddOrGet<VeyTransform>(owner).Position = {F(2), F(-3), {}};
    UnitSettings settings{};
    settings.Health.BaseHealth = F(10);
    store.AddOrGet<Health>(owner).Initialize(frame_, settings, 1);
    // The post starts where the owner stands, so a test triggers a follow move by writing a new
    // IdlePosition.
    store.AddOrGet<Block>(owner).IdlePosition = {F(2), F(-3)};
    store.AddOrGet<Animator>(owner).Direction = {facingX, {}, {}};
    store.AddOrGet<Unit>(owner);
    SubUnit& sub = store.AddOrGet<SubUnit>(owner);
    // The follower list has to exist before Follower enters anyone into it through SetEntity.
    sub.AllocateList(frame_);
    return owner;
  }
  EntityHandle Follower(EntityHandle owner, FixedVector2 at, FixedPoint ignoreRadius = {}) {
    auto& store = frame_.Entities();
    const EntityHandle follower = store.Create();
    store.AddOrGet<VeyTransform>(follower).Position = {at.X, at.Y, {}};
    UnitSettings settings{};
    settings.Health.BaseHealth = F(10);
    store.AddOrGet<Health>(follower).Initialize(frame_, settings, 1);
    store.AddOrGet<Block>(follower);
    store.AddOrGet<Unit>(follower).State = UnitState::Idle;
    // SetEntity receives a world position, not an offset. With the owner at (2, -3), a follower at
    // (3, -3) ends up with offset (1, 0).
    store.Get<SubUnit>(owner).SetEntity(frame_, owner, follower, at, ignoreRadius);
    return follower;
  }
  std::int32_t Followers(EntityHandle owner) {
    return frame_.Heap().ResolveList(frame_.Entities().Get<SubUnit>(owner).subunitsList).Count();
  }
};

TEST_F(SubUnitTest, FollowersGoToTheirOffsetMirroredWithTheOwnersFacingOnceItsPostMoves) {
  struct Case {
    FixedPoint facing;
    FixedPoint ignoreRadius;
    bool moved;
    FixedVector2 expected;
  };
  // The post moves to (3, -6). Facing right adds the offset, 3 + 1 = 4; facing left mirrors it, 3
  // - 1 = 2. In the third case the new spot is only about 3.2 away from the follower, inside the
  // ignore radius of 10, so it stays and its expected position goes unused.
  for (const Case& c : {Case{F(1), {}, true, {F(4), F(-6)}}, Case{-F(1), {}, true, {F(2), F(-6)}},
                        Case{F(1), F(10), false, {}}}) {
    const EntityHandle owner = Owner(c.facing);
    const EntityHandle follower = Follower(owner, {F(3), F(-3)}, c.ignoreRadius);  // offset (1, 0)
    frame_.Entities().Get<Block>(owner).IdlePosition = {F(3), F(-6)};
    SubUnit::Update(frame_, owner);
    const Block& block = frame_.Entities().Get<Block>(follower);
    EXPECT_EQ(block.State == BlockState::MovingToIdleByUser, c.moved);
    if (c.moved) {
      EXPECT_EQ(block.IdlePosition, c.expected);
    }
    // Once moved, an unchanged post moves nothing more.
    frame_.Entities().Get<Block>(follower).State = BlockState::Idle;
    SubUnit::Update(frame_, owner);
    EXPECT_EQ(frame_.Entities().Get<Block>(follower).State, BlockState::Idle);
  }
}

TEST_F(SubUnitTest, FollowersEndWithTheirOwnerAndALostOneIsDropped) {
  const EntityHandle owner = Owner(F(1));
  const EntityHandle spawning = Follower(owner, {F(3), F(-3)});
  const EntityHandle active = Follower(owner, {F(1), F(-3)});
  // Follower leaves its unit Idle; Spawning selects the other way to end. A spawning follower is
  // removed outright, while an active one is killed through its health and still exists
  // afterwards.
  frame_.Entities().Get<Unit>(spawning).State = UnitState::Spawning;
  frame_.Entities().Get<Health>(owner).ForceKill(frame_, owner);
  SubUnit::Update(frame_, owner);  // one follower per tick: the loop stops at an ended one
  SubUnit::Update(frame_, owner);
  EXPECT_FALSE(frame_.Entities().Exists(spawning));
  ASSERT_TRUE(frame_.Entities().Exists(active));
  EXPECT_FALSE(frame_.Entities().Get<Health>(active).IsAlive());
  EXPECT_EQ(Followers(owner), 0);

  // A follower destroyed outright leaves the list instead of blocking it for good.
  const EntityHandle other = Owner(F(1));
  const EntityHandle gone = Follower(other, {F(3), F(-3)});
  frame_.Entities().DestroyInstantly(gone);
  SubUnit::Update(frame_, other);
  EXPECT_EQ(Followers(other), 0);
}

}  // namespace
}  // namespace sim
