/*
 * Puts a unit's Block component into a chosen state and checks what the unit's abilities may then
 * do. The first test asks AbilityConditions::Check directly. The others build a caster, set its
 * Block, run one Tick and read the result from the damage pending on nearby creeps or from the
 * caster's and squad's components. The Block has to be in place before the Tick, because that
 * single Tick is where the gate is decided.
 */
#include <gtest/gtest.h>

#include <vector>

#include "simulation/combat/Abilities.h"
#include "tests/simulation/lifecycle/UnitLifeFixture.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

class MeleeGateTest : public UnitLifeCombatTest {
 protected:
  // Adds the Block or rewrites the state of the one already there, so a loop can reuse one unit.
  // The returned reference lets a test set Target and IsDisabled before it ticks.
  Block& GiveBlock(EntityHandle entity, BlockState state) {
    Block& block = frame_.Entities().AddOrGet<Block>(entity);
    block.State = state;
    return block;
  }
};

TEST_F(MeleeGateTest, IsBlockedAnswersFromTheBlockStateWithAndWithoutWaitingOrInversion) {
  struct Case {
    BlockState state;
    bool engaged;  // blocked, blocking or moving to block
    bool spotted;  // in melee range
  };
  // The two answers differ in three states only: WaitingForBlockerToArrive, MovingToBlock and
  // MovingToBlockSecondary, where the unit is engaged but not yet in melee range.
  const Case cases[] = {
      {BlockState::Idle, false, false},          {BlockState::WaitingForBlockerToArrive, true, false},
      {BlockState::Blocked, true, true},         {BlockState::MovingToBlock, true, false},
      {BlockState::Blocking, true, true},        {BlockState::MovingToBlockSecondary, true, false},
      {BlockState::BlockingSecondary, true, true}, {BlockState::MovingToIdle, false, false},
      {BlockState::MovingToIdleByUser, false, false},
  };
  UnitBehavior_Ability ability = BlankAbility();
  const EntityHandle unit = Caster({});
  const EntityHandle noBlock = Caster({});
  for (const Case& c : cases) {
    GiveBlock(unit, c.state);
    for (const bool ignoreWaiting : {false, true}) {
      for (const bool invert : {false, true}) {
        AbilityCondition condition{};
        condition.IsBlocked()->IgnoreWaitingForBlocker = ignoreWaiting;
        condition.IsBlocked()->Invert = invert;
        // MovingToBlock with ignoreWaiting reads spotted, so held is false: the plain condition
        // must fail and the inverted one must pass.
        const bool held = ignoreWaiting ? c.spotted : c.engaged;
        EXPECT_EQ(AbilityConditions::Check(frame_, unit, condition, ability), held != invert)
            << static_cast<int>(c.state) << " ignoreWaiting " << ignoreWaiting << " invert " << invert;
        // Inversion does not turn a missing Block into a pass; all four flag combinations must
        // fail.
        EXPECT_FALSE(AbilityConditions::Check(frame_, noBlock, condition, ability)) << "without a Block";
      }
    }
  }
}

TEST_F(MeleeGateTest, ARangedBasicAttackPausesWhileItsUnitFightsInMelee) {
  struct Case {
    BlockState state;
    bool attacks;
  };
  for (const Case& c : {Case{BlockState::Idle, true}, Case{BlockState::Blocking, false},
                        Case{BlockState::MovingToBlock, false}, Case{BlockState::MovingToIdle, true}}) {
    // The creep stands one unit from the caster at (0, -1), so the Block state alone separates the
    // cases that attack from those that do not.
    const EntityHandle enemy = Creep(Player1, Fx(1), Fx(-1));
    const EntityHandle caster = Caster({RangedAttack(Fx(3), Fx(7))}, {}, Fx(-1), EntityOfParity(true));
    GiveBlock(caster, c.state);
    Tick(caster);
    EXPECT_EQ(Pending(enemy).empty(), !c.attacks) << static_cast<int>(c.state);
    // Each round places its creep at the same spot. One left over could take the next caster's
    // shot and leave the new creep's Pending empty.
    frame_.Entities().DestroyInstantly(enemy);
  }
}

TEST_F(MeleeGateTest, WalkingToANewPostKeepsAnAnimatedAbilityFromStartingButNotAPassiveOne) {
  for (const AnimationType animation : {AnimationType::Ability1, AnimationType::None}) {
    const EntityHandle enemy = Creep(Player1, Fx(1), Fx(-1));
    UnitBehavior_Ability attack = RangedAttack(Fx(3), Fx(7));
    attack.Type = EAbilityType::Skill;
    attack.Animation = animation;
    const EntityHandle caster = Caster({attack}, {}, Fx(-1), EntityOfParity(true));
    GiveBlock(caster, BlockState::MovingToIdleByUser);
    Tick(caster);
    // Ability1 must leave the creep without pending damage, while None must still hit it during
    // the same walk.
    EXPECT_EQ(Pending(enemy).empty(), animation != AnimationType::None) << static_cast<int>(animation);
    frame_.Entities().DestroyInstantly(enemy);
  }
}

TEST_F(MeleeGateTest, AMeleeAbilityHitsTheCreepItsUnitHoldsAndNothingElse) {
  UnitBehavior_Ability melee = RangedAttack(Fx(3), Fx(4));
  melee.TargetType = EAbilityTargetType::Melee;
  struct Case {
    BlockState state;
    bool disabled;
    bool hits;
  };
  // Both blocking states hit. MovingToBlock misses although Target is already set, and a disabled
  // Block misses although its state is Blocking.
  for (const Case& c : {Case{BlockState::Blocking, false, true}, Case{BlockState::BlockingSecondary, false, true},
                        Case{BlockState::MovingToBlock, false, false}, Case{BlockState::Blocking, true, false}}) {
    const EntityHandle held = Creep(Player1, Fx(1), Fx(-1));
    // At a tenth of a unit this creep is closer than the held one, so a choice by distance would
    // hit it and fail the test.
    const EntityHandle nearer = Creep(Player1, Ratio(1, 10), Fx(-1));
    const EntityHandle caster = Caster({melee}, {}, Fx(-1), EntityOfParity(true));
    Block& block = GiveBlock(caster, c.state);
    block.Target = held;
    block.IsDisabled = c.disabled;
    Tick(caster);
    EXPECT_EQ(Pending(held), c.hits ? std::vector<FixedPoint>{Fx(4)} : std::vector<FixedPoint>{})
        << static_cast<int>(c.state);
    EXPECT_TRUE(Pending(nearer).empty());
    frame_.Entities().DestroyInstantly(held);
    frame_.Entities().DestroyInstantly(nearer);
  }
}

TEST_F(MeleeGateTest, ReturningToThePostMovesTheSquadsRallyPointAndSendsTheBlockerHome) {
  auto& store = frame_.Entities();
  const EntityHandle squad = store.Create();
  // The squad's transform is given no position here, so the expected (3, -2) can only come from
  // the caster.
  store.AddOrGet<VeyTransform>(squad);
  store.AddOrGet<Squad>(squad);
  UnitBehavior_Ability ability = BlankAbility();
  ability.TargetType = EAbilityTargetType::Self;
  ability.Animation = AnimationType::None;
  ability.Flags = EAbilityFlags::ReturnToIdlePosition;
  const EntityHandle caster = Caster({ability}, Fx(3), Fx(-2));
  // Membership is written on both sides: the unit names its squad, and SetEntity puts the unit in
  // slot 0.
  store.Get<Unit>(caster).Squad = squad;
  Squad::SetEntity(frame_, squad, 0, caster, {});
  GiveBlock(caster, BlockState::Idle);
  Tick(caster);
  EXPECT_EQ(AbilityOf(caster).GlobalPerformCount, 1);
  EXPECT_EQ(store.Get<Squad>(squad).IdlePosition, (lockstep::FixedVector2{Fx(3), Fx(-2)}));
  // The rally point walked the member to its own spot; the ability's end sends it home.
  EXPECT_EQ(store.Get<Block>(caster).State, BlockState::MovingToIdle);
}

}  // namespace
}  // namespace sim::testing
