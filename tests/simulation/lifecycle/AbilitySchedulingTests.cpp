// Abilities run by their unit's behaviour passes, as UnitSystem runs them: searches on their
// ticks, cooldowns, the main range, loops, use limits, gates and the locks shared by a kind.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/combat/Abilities.h"
#include "simulation/combat/AbilityLocks.h"
#include "tests/simulation/lifecycle/UnitLifeFixture.h"

namespace sim::testing {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// The tests configure an ability record, hand it to a unit through Caster and advance that unit
// alone with Tick. Results are read back from the stored ability with AbilityOf, from the damage
// queued on a creep with Pending, or from the unit itself. Changes after creation go through Edit,
// since the unit runs its stored record and not the local one. Self targeting removes the
// dependence on enemies and tick parity, and a cooldown of 100 keeps a second cycle from starting
// within a test.
class AbilityTest : public UnitLifeCombatTest {};

TEST_F(AbilityTest, ARangedAttackSearchesOnlyOnTicksOfItsEntityParityAndHitsTheNearestEnemy) {
  const EntityHandle near = Creep(Player1, Fx(1), Fx(-1));
  const EntityHandle far = Creep(Player1, Fx(2), Fx(-1));
  const EntityHandle off = Caster({RangedAttack(Fx(3), Fx(7))}, {}, Fx(-1), EntityOfParity(false));
  const EntityHandle on = Caster({RangedAttack(Fx(3), Fx(7))}, {}, Fx(-1), EntityOfParity(true));

  // The off-parity caster must go first: once the other has hit, the near creep has pending damage
  // and the empty check would prove nothing.
  Tick(off);
  EXPECT_TRUE(Pending(near).empty()) << "a search on the other parity finds nothing";
  EXPECT_FALSE(AbilityOf(off).HasTarget);

  Tick(on);
  EXPECT_EQ(Pending(near), std::vector<FixedPoint>{Fx(7)});
  EXPECT_TRUE(Pending(far).empty()) << "one target, the nearest";
  const UnitBehavior_Ability& ability = AbilityOf(on);
  EXPECT_TRUE(ability.HasTarget);
  EXPECT_EQ(ability.State, AbilityState::Idle) << "without animators a cycle performs and ends in one run";
  EXPECT_EQ(ability.GlobalPerformCount, 1);
}

TEST_F(AbilityTest, TheCooldownRestartsAtEachStartAndScalesWithTheSpeedStats) {
  UnitBehavior_Ability attack = RangedAttack(Fx(3), Fx(1));
  attack.TargetType = EAbilityTargetType::Self;  // searches every tick
  attack.Cooldown = Fx(1);
  const EntityHandle caster = Caster({attack});
  Tick(caster);
  EXPECT_EQ(AbilityOf(caster).GlobalPerformCount, 1);
  EXPECT_EQ(AbilityOf(caster).RemainingCooldown, Fx(1));
  std::int32_t ticks = 0;
  // In raw units 60 ticks give 60 * 1092 = 65520, 16 short of the 65536 in one second, so the 61st
  // tick ends the cooldown. The bound of 200 turns an ability that never restarts into a failed
  // count instead of an endless loop.
  while (AbilityOf(caster).GlobalPerformCount == 1 && ticks < 200) {
    Tick(caster);
    ++ticks;
  }
  // A tick is 1/60 s truncated (raw 1092): sixty of them fall just short of a second.
  EXPECT_EQ(ticks, 61);

  struct Case {
    FixedPoint Speed;
    FixedPoint Expected;
  };
  const FixedPoint dt = Ratio(1, 10);
  // Speed 2 multiplies, so 0.1 becomes 0.2, but speed 1/2 divides by 3/2 and gives about 0.067,
  // not 0.05. The expected values use the same fixed-point operations because the comparison is
  // exact, rounding included.
  for (const Case& c : {Case{Fx(2), dt * Fx(2)}, Case{Fx(1), dt}, Case{Ratio(1, 2), dt / Ratio(3, 2)}}) {
    EXPECT_EQ(Abilities::ScaleBySpeed(dt, c.Speed), c.Expected) << c.Speed.Raw;
  }
}

TEST_F(AbilityTest, TheUpdateSetsTheMainRangeOfRangedAndForcedAttacksFromTheRangeStat) {
  // With a base range of 4, the 50 % modifier gives 6 and a unit without stats keeps 4. An
  // expected -1 is the marker written before the update, meaning the main range was left alone.
  struct Case {
    const char* Name;
    EAbilityTargetType TargetType;
    bool Forced;
    bool WithStats;
    FixedPoint Expected;
  };
  // A +50 % Range modifier (Damage and RangeDamage untouched) makes a wrong stat read show.
  const Case cases[] = {
      {"ranged, stats", EAbilityTargetType::Ranged, false, true, Fx(6)},
      {"ranged, no stats", EAbilityTargetType::Ranged, false, false, Fx(4)},
      {"melee forced, stats", EAbilityTargetType::Melee, true, true, Fx(6)},
      {"melee", EAbilityTargetType::Melee, false, true, Fx(-1)},
  };
  for (const Case& c : cases) {
    UnitBehavior_Ability attack = RangedAttack(Fx(4), Fx(1));
    attack.TargetType = c.TargetType;
    attack.ForceObtainMainRange = c.Forced;
    attack.Cooldown = Fx(100);
    attack.RemainingCooldown = Fx(100);  // no search: the update alone
    const EntityHandle caster = Caster({attack});
    auto& entities = frame_.Entities();
    entities.Get<Unit>(caster).MainRange = Fx(-1);
    if (c.WithStats) {
      entities.AddOrGet<UnitStats>(caster).Initialize(frame_);
      entities.Get<UnitStats>(caster).AddModifier(frame_, EStatType::Range, EntityHandle::None, FixedPoint{}, Fx(50));
    }
    Tick(caster);
    EXPECT_EQ(entities.Get<Unit>(caster).MainRange, c.Expected) << c.Name << ", in the unit's pass";

    // Called with no unit at hand, the update looks it up and agrees.
    entities.Get<Unit>(caster).MainRange = Fx(-1);
    // Get returns a copy of the behaviour, which is enough here: the checked result lands on the
    // Unit component, so the copy is not written back. The marker was restored first, so the value
    // from the unit's pass cannot satisfy the second check.
    auto list = frame_.Heap().ResolveList(entities.Get<Unit>(caster).Behaviors);
    UnitBehavior behavior = list.Get(0);
    Abilities::Update(frame_, *behavior.Ability(), caster, nullptr);
    EXPECT_EQ(entities.Get<Unit>(caster).MainRange, c.Expected) << c.Name << ", looked up";
  }
}

TEST_F(AbilityTest, LoopsPlayEveryCycleAndOneCastServesThemAll) {
  UnitBehavior_Ability ability = RangedAttack(Fx(3), Fx(1));
  ability.TargetType = EAbilityTargetType::Self;
  ability.Loops = 3;
  ability.Cooldown = Fx(100);
  ability.Flags = EAbilityFlags::AutocastDisabled;
  const EntityHandle caster = Caster({ability});
  GiveHealth(caster, Fx(100));

  Tick(caster);
  EXPECT_EQ(AbilityOf(caster).GlobalPerformCount, 0) << "autocast disabled: nothing without a cast";
  Edit(caster, [](UnitBehavior_Ability& a) { a.CastRequested = true; });
  // Ten ticks leave room beyond the three cycles, so a request that was not consumed, or an extra
  // loop, would show in the count.
  for (int i = 0; i < 10; ++i) Tick(caster);
  EXPECT_EQ(AbilityOf(caster).GlobalPerformCount, 3) << "three cycles from one request";
  EXPECT_EQ(AbilityOf(caster).State, AbilityState::Idle);
  EXPECT_FALSE(AbilityOf(caster).CastRequested);
  EXPECT_EQ(frame_.Entities().Get<Unit>(caster).RunningBehaviourId, 0);
}

// The perform count saturates: a count that wrapped past 255 would never reach the use limit.
TEST_F(AbilityTest, AUseLimitEndsTheUnitEvenWhenThePerformCountWouldWrap) {
  // Three enemies let a single run perform three times, which is what carries the count past its
  // limit.
  for (const EntityHandle enemy : {Creep(Player1, Fx(1), Fx(-1)), Creep(Player1, Ratio(3, 2), Fx(-1)),
                                   Creep(Player1, Fx(2), Fx(-1))}) {
    static_cast<void>(enemy);
  }
  UnitBehavior_Ability ability = RangedAttack(Fx(3), Fx(1));
  ability.TargetingParams.MaxTargetCount = 3;
  ability.MaxTargetsPerLoop = 0;
  ability.Flags = EAbilityFlags::DestroyAfterFiniteUses;
  ability.NumberOfUses = Fx(255);
  const EntityHandle caster = Caster({ability}, {}, Fx(-1), EntityOfParity(true));
  // From 254, three performs would reach 257, which a byte wraps to 1; a saturating count stops at
  // 255 and meets NumberOfUses.
  Edit(caster, [](UnitBehavior_Ability& a) { a.GlobalPerformCount = 254; });
  Tick(caster);
  EXPECT_TRUE(frame_.Entities().IsDestroyPending(caster) || !frame_.Entities().Exists(caster));
}

TEST_F(AbilityTest, AMeleeAbilityWithoutABlockLogsAndFindsNothing) {
  UnitBehavior_Ability ability = RangedAttack(Fx(3), Fx(1));
  ability.TargetType = EAbilityTargetType::Melee;
  // The parity must match the tick, or the search would be skipped and nothing logged.
  const EntityHandle caster = Caster({ability}, {}, Fx(-1), EntityOfParity(true));
  Creep(Player1, Fx(1), Fx(-1));
  // Capture starts after the units are created, so the first line comes from the tick.
  lockstep::LogCapture log;
  Tick(caster);
  ASSERT_FALSE(log.Lines().empty());
  EXPECT_EQ(log.Lines()[0].Text,
            "Entity " + std::to_string(caster.Index) + " with melee ability needs to have a Block component.");
  EXPECT_EQ(AbilityOf(caster).GlobalPerformCount, 0);
}

// A run-once-at-a-time ability locks its bit for its unit kind while it performs.
TEST_F(AbilityTest, TwoUnitsOfOneKindCannotRunALockedAbilityTogether) {
  UnitBehavior_Ability ability = RangedAttack(Fx(3), Fx(1));
  ability.TargetType = EAbilityTargetType::Self;
  ability.Flags = EAbilityFlags::RunOnceAtATimeOnMap;
  ability.Loops = 2;  // the first run leaves the ability running
  ability.Cooldown = Fx(100);
  const EntityHandle first = Caster({ability});
  const EntityHandle second = Caster({ability});
  Tick(first);
  EXPECT_EQ(AbilityOf(first).State, AbilityState::Running);
  // A self-targeting ability needs no enemy and no matching parity, so the lock is what holds the
  // second unit back.
  Tick(second);
  EXPECT_EQ(AbilityOf(second).GlobalPerformCount, 0) << "locked by the first";
  // The second loop ends the cycle. The long cooldown then keeps the first unit from taking the
  // lock again.
  Tick(first);
  EXPECT_EQ(AbilityOf(first).State, AbilityState::Idle);
  Tick(second);
  EXPECT_EQ(AbilityOf(second).GlobalPerformCount, 1) << "the first released its lock at its end";
}

}  // namespace
}  // namespace sim::testing
