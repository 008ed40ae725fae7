#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/combat/ModifiersSystem.h"
#include "tests/simulation/combat/ModifiersFixture.h"

namespace sim::testing::modifiers {
namespace {

// The same with fear, which disables behaviours by a count: removed, then ended, it enables them
// once; a second fear keeps them disabled.
TEST_F(ModifiersTest, AFearReleasesOnlyTheBehaviourLockItTook) {
  const EntityHandle target = NewUnit();
  Store().AddOrGet<FollowPath>(target);
  Apply(Effect({Kind(BuffBehavior::FEAR)}, "first"), target);
  Apply(Effect({Kind(BuffBehavior::FEAR)}, "second"), target, source_, P1);
  ASSERT_EQ(Store().Get<Unit>(target).HasBehavioursDisabledCount, 2);
  ModifierUtils::RemoveModifierByPlayer(F(), target, P0, nullptr);
  ModifierUtils::RemoveModifierByID(F(), target, Utf8String24::FromString("first"));
  EXPECT_EQ(Store().Get<Unit>(target).HasBehavioursDisabledCount, 1);
  ModifierUtils::RemoveAll(F(), target, {.includeNotRemovable = true});
  EXPECT_EQ(Store().Get<Unit>(target).HasBehavioursDisabledCount, 0) << "never below zero";
}

// Health over time: the tick count, the value per tick and when it finishes. A count beyond 8 bits
// saturates at 255 (it used to wrap: 500 ticks became 244).
TEST_F(ModifiersTest, HealthOverTimeTicksSpreadTheTotalAndTheTickCountSaturates) {
  struct Case {
    const char* why;
    BuffBehavior behaviour;
    std::uint8_t ticks;
    FixedPoint perTick;
    bool finishes;  // within the ticks plus one second
  };
  const Case cases[] = {
      {"1 s at the default 0.2 s: 5 ticks of 2", HealthOverTime(Fx(1), {}, Fx(10)), 5, Fx(2), true},
      {"0.05 s: no ticks, never finishes", HealthOverTime(Ratio(1, 20), {}, Fx(10)), 0, Fx(0), false},
      {"10 % of 500 over 5 ticks", HealthOverTime(Fx(1), {}, {}, Fx(10)), 5, Fx(10), true},
      {"100 s at 0.2 s saturates", HealthOverTime(Fx(100), Ratio(1, 5), Fx(255)), 255, Fx(1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const EntityHandle target = NewUnit();
    Apply(Effect({c.behaviour}), target);
    const EntityHandle modifier = ModifiersOf(target).at(0);
    lockstep::FrameList<BuffBehavior> own = F().Heap().ResolveList(Store().Get<Buff>(modifier).Behaviors);
    const BuffBehavior_HealthOverTime started = *own.Get(0).TryHealthOverTime();
    EXPECT_EQ(started.TickCount, c.ticks);
    EXPECT_EQ(started.ValuePerTick, c.perTick);
    EXPECT_EQ(Pending(target).size(), 1u) << "the first tick comes at once";
    const int updates = c.ticks * 14 + 60;
    int applied = 1;
    for (int i = 0; i < updates && Store().Exists(modifier); ++i) {
      const std::size_t before = Pending(target).size();
      Tick(target);
      applied += static_cast<int>(Pending(target).size() - before);
    }
    EXPECT_EQ(!Store().Exists(modifier), c.finishes);
    if (c.finishes) {
      EXPECT_EQ(applied, c.ticks);
    }
  }
}

// Refresh and stacking: one modifier per non-empty id, renewed whoever applies it and owned by its
// first source; an empty id always stacks. A Duration of 0..3 s lasts exactly 3 s, re-rolled on refresh.
TEST_F(ModifiersTest, ASameIdRenewsTheModifierAndAnEmptyIdStacks) {
  const EntityHandle target = NewUnit();
  const EntityHandle other = NewUnit(P0);
  Apply(Effect({Duration({}, Fx(3))}, "slow"), target);
  Tick(target, 90);
  Apply(Effect({Duration({}, Fx(3)), Stats(EStatType::Damage, Fx(50))}, "slow"), target, other);
  ASSERT_EQ(ModifiersOf(target).size(), 1u);
  const EntityHandle modifier = ModifiersOf(target).at(0);
  EXPECT_EQ(Store().Get<Buff>(modifier).Owner, source_) << "the first source keeps it";
  EXPECT_EQ(F().Heap().ResolveList(Store().Get<Buff>(modifier).Behaviors).Count(), 1) << "its own behaviours stay";
  Tick(target, 180);
  EXPECT_TRUE(Store().Exists(modifier)) << "renewed to 3 s";
  Tick(target, 1);
  EXPECT_FALSE(Store().Exists(modifier)) << "ended on the first update past 3 s";
  EXPECT_TRUE(ModifiersOf(target).empty());

  Apply(Effect({Duration({}, Fx(3))}), target);
  Apply(Effect({Duration({}, Fx(3))}), target);
  EXPECT_EQ(ModifiersOf(target).size(), 2u);
}

// Who refuses a modifier, and whether the effect still reports itself applied.
TEST_F(ModifiersTest, RefusedModifiersChangeNothing) {
  struct Case {
    const char* why;
    std::function<void(ModifiersTest&, EntityHandle)> setup;
    PlayerIndex player;
    EModifierID id;
    std::size_t modifiers;
    int applied;
  };
  const Case cases[] = {
      {"an ordinary unit", [](ModifiersTest&, EntityHandle) {}, P0, EModifierID::None, 1, 1},
      {"immune to modifiers", [](ModifiersTest& t, EntityHandle e) { t.Store().Get<Unit>(e).ImmuneToModifiers = true; }, P0,
       EModifierID::None, 0, 1},
      {"locked against the player",
       [](ModifiersTest& t, EntityHandle e) { t.Store().AddOrGet<ModifierLock>(e).PlayerModifierLocked = P0; }, P0,
       EModifierID::None, 0, 1},
      {"locked against the other player",
       [](ModifiersTest& t, EntityHandle e) { t.Store().AddOrGet<ModifierLock>(e).PlayerModifierLocked = P1; }, P0,
       EModifierID::None, 1, 1},
      {"modifiers disabled", [](ModifiersTest& t, EntityHandle e) { t.Store().Get<Modifiers>(e).IsDisabled = true; }, P0,
       EModifierID::None, 0, 0},
      {"a bleed on a non-bleeder", [](ModifiersTest& t, EntityHandle e) { t.Store().Get<Unit>(e).Tags = EUnitTags::NonBleeder; },
       P0, EModifierID::Bleed, 0, 0},
      {"a plain modifier on a non-bleeder",
       [](ModifiersTest& t, EntityHandle e) { t.Store().Get<Unit>(e).Tags = EUnitTags::NonBleeder; }, P0, EModifierID::None, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const EntityHandle target = NewUnit();
    c.setup(*this, target);
    TargetEffect_Modifier effect = Effect({Stats(EStatType::Armor, Fx(5))});
    effect.ModifierID = c.id;
    (void)Events();
    Apply(effect, target, source_, c.player);
    EXPECT_EQ(ModifiersOf(target).size(), c.modifiers);
    EXPECT_EQ(Count(Events(), EventOnEffectApplied::Id), c.applied);
  }
}

// The removal operations pick by owner, id and flags; several modifiers that finish in the same
// tick go from the last to the first, the last entry taking each freed slot.
TEST_F(ModifiersTest, RemovalsPickTheirModifiersAndFinishedOnesLeaveFromTheEnd) {
  const EntityHandle target = NewUnit();
  const EntityHandle other = NewUnit(P0);
  Apply(Effect({Kind(BuffBehavior::INVULNERABLE)}, "a"), target);
  Apply(Effect({Kind(BuffBehavior::INVULNERABLE)}, "b", ModifierFlags::RayPermanence), target, other);
  Apply(Effect({Kind(BuffBehavior::INVULNERABLE)}, "c"), target);
  ModifierUtils::RemoveModifierByOwner(F(), target, other);
  ASSERT_EQ(ModifiersOf(target).size(), 2u);
  ModifierUtils::RemoveModifiersWithFlag(F(), target, ModifierFlags::RayPermanence);
  EXPECT_EQ(ModifiersOf(target).size(), 2u) << "b was the only one with the flag";
  ModifierUtils::RemoveModifierByID(F(), target, Utf8String24::FromString("a"));
  ASSERT_EQ(ModifiersOf(target).size(), 1u);
  EXPECT_TRUE(Store().Get<Buff>(ModifiersOf(target)[0]).Id.Equals(Utf8String24::FromString("c")));
  ModifierUtils::RemoveAll(F(), target, {.includeNotRemovable = true});

  // Four modifiers, the second and the fourth finish at once: [1 2 3 4] -> [1 3].
  const EntityHandle timed = NewUnit();
  Apply(Effect({Duration({}, Fx(5))}, "1"), timed);
  Apply(Effect({Duration({}, Fx(-1))}, "2"), timed);
  Apply(Effect({Duration({}, Fx(5))}, "3"), timed);
  Apply(Effect({Duration({}, Fx(-1))}, "4"), timed);
  Tick(timed);
  std::vector<std::string> ids;
  for (const EntityHandle modifier : ModifiersOf(timed)) ids.push_back(Store().Get<Buff>(modifier).Id.ToString());
  EXPECT_EQ(ids, (std::vector<std::string>{"1", "3"}));
}

// A lock refuses the player's modifiers until its count runs out; one of 0 lasts 256 ticks.
TEST_F(ModifiersTest, AModifierLockCountsDownAndAZeroLockLasts256Ticks) {
  const EntityHandle target = NewUnit();
  ModifierLock& lock = Store().AddOrGet<ModifierLock>(target);
  lock.RemainingTicks = 0;
  lock.PlayerModifierLocked = P0;
  for (int i = 0; i < 255; ++i) ModifierUtils::UpdateLock(F(), target, Store().Get<ModifierLock>(target));
  ASSERT_TRUE(Store().Has<ModifierLock>(target));
  EXPECT_TRUE(ModifierUtils::IsModifierLocked(F(), target, P0));
  EXPECT_FALSE(ModifierUtils::IsModifierLocked(F(), target, P1));
  ModifierUtils::UpdateLock(F(), target, Store().Get<ModifierLock>(target));
  EXPECT_FALSE(Store().Has<ModifierLock>(target));
}

// The damage buff deals on its end; ApplyIfTargetDied holds it back while the target lives.
// Return damage repeats what is queued on the unit onto its source, but never a returned record.
TEST_F(ModifiersTest, DamageOnEndAndReturnedDamage) {
  BuffBehavior damage{};
  damage.Damage()->MinDamage = Fx(7);
  damage.Damage()->MaxDamage = Fx(7);
  damage.Damage()->DamageType = EDamageType::True;
  damage.Damage()->Flags = ConditionFlag::ApplyIfTargetDied;
  const EntityHandle alive = NewUnit();
  Apply(Effect({damage}), alive);
  (void)Events();
  ModifierUtils::RemoveAll(F(), alive, {.includeNotRemovable = true});
  EXPECT_EQ(Count(Events(), EventOnEffectApplied::Id), 0) << "held back while the target lives";
  const EntityHandle dead = NewUnit();
  Apply(Effect({damage}), dead);
  Store().Get<Health>(dead).CurrentHealth = FixedPoint::Zero();
  (void)Events();
  ModifierUtils::RemoveAll(F(), dead, {.includeNotRemovable = true});
  EXPECT_EQ(Count(Events(), EventOnEffectApplied::Id), 1) << "dealt on the dead target";

  const EntityHandle mirror = NewUnit();
  Apply(Effect({Kind(BuffBehavior::RETURNDAMAGE)}), mirror);
  HealthData hit{};
  hit.Action = EHealthAction::Remove;
  hit.Source = source_;
  hit.Target = mirror;
  hit.Value = Fx(4);
  Store().Get<Health>(mirror).ApplyHealthData(F(), hit);
  EXPECT_EQ(Pending(source_), (std::vector<FixedPoint>{Fx(4)})) << "returned once, and not back again";
  EXPECT_EQ(Pending(mirror), (std::vector<FixedPoint>{Fx(4)}));
}

// A dispel locks the opposing player out, undoes that player's modifiers and ends once the unit
// leaves its area; a modifier entity without an owner player locks player 1.
TEST_F(ModifiersTest, ADispelCleansesLocksAndEndsOutsideItsArea) {
  const EntityHandle target = NewUnit();
  Apply(Effect({Kind(BuffBehavior::STUN)}, "hostile"), target, source_, P1);
  BuffBehavior dispel{};
  dispel.Dispel()->AreaRange = Fx(2);
  Apply(Effect({dispel}, "dispel"), target);
  EXPECT_EQ(Store().Get<Unit>(target).StunCount, 0) << "player 1's stun undone";
  ASSERT_TRUE(Store().Has<ModifierLock>(target));
  EXPECT_EQ(Store().Get<ModifierLock>(target).PlayerModifierLocked, P1);
  EXPECT_EQ(Store().Get<TargetLock>(target).RemainingTicks, 10);
  Apply(Effect({Kind(BuffBehavior::STUN)}, "refused"), target, source_, P1);
  EXPECT_EQ(ModifiersOf(target).size(), 2u);
  Tick(target);
  EXPECT_EQ(ModifiersOf(target).size(), 2u) << "still inside the area";
  Store().Get<VeyTransform>(target).Position.X = Fx(5);
  Tick(target);
  EXPECT_EQ(ModifiersOf(target).size(), 1u) << "the dispel ended; the removed stun stays until its own end";
}

}  // namespace
}  // namespace sim::testing::modifiers
