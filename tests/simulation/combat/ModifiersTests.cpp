#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/simulation/combat/ModifiersFixture.h"

namespace sim::testing::modifiers {
namespace {

// One kind a case: what the unit shows once the modifier started, once it was removed by its
// player (it stays listed) and once it ended. Removal undoes most kinds; the ranged flag stays
// until the end, and a damage modifier deals its damage at removal and again at its end.
TEST_F(ModifiersTest, EachBuffKindStartsIsRemovedAndEnds) {
  struct Case {
    const char* why;
    std::function<BuffBehavior()> behaviour;
    std::function<std::int64_t(ModifiersTest&, EntityHandle)> probe;
    std::int64_t before, started, removed, ended;
  };
  const auto unit = [](ModifiersTest& t, EntityHandle e) -> Unit& { return t.Store().Get<Unit>(e); };
  const auto damage = [] {
    BuffBehavior b{};
    b.Damage()->MinDamage = Fx(7);
    b.Damage()->MaxDamage = Fx(7);
    b.Damage()->DamageType = EDamageType::True;
    return b;
  };
  const Case cases[] = {
      {"Stats: damage +10 %", [] { return Stats(EStatType::Damage, Fx(10)); },
       [](ModifiersTest& t, EntityHandle e) { return (t.Store().Get<UnitStats>(e).GetFinalValue(t.F(), EStatType::Damage) * Fx(100)).RoundToInt(); },
       100, 110, 100, 100},
      {"Stun counts", [] { return Kind(BuffBehavior::STUN); }, [&](ModifiersTest& t, EntityHandle e) { return std::int64_t{unit(t, e).StunCount}; },
       0, 1, 0, 0},
      {"Invulnerable", [] { return Kind(BuffBehavior::INVULNERABLE); },
       [](ModifiersTest& t, EntityHandle e) { return std::int64_t{t.Store().Get<Health>(e).IsInvulnerable()}; }, 0, 1, 0, 0},
      {"Unblockable", [] { return Kind(BuffBehavior::UNBLOCKABLE); },
       [](ModifiersTest& t, EntityHandle e) { return std::int64_t{static_cast<bool>(t.Store().Get<Block>(e).IsDisabled)}; }, 0, 1, 0, 0},
      {"Untargetable", [] { return Kind(BuffBehavior::UNTARGETABLE); },
       [&](ModifiersTest& t, EntityHandle e) { return std::int64_t{static_cast<bool>(unit(t, e).Untargetable)}; }, 0, 1, 0, 0},
      {"UntargetableByUnitType", [] { return Kind(BuffBehavior::UNTARGETABLEBYUNITTYPE); },
       [&](ModifiersTest& t, EntityHandle e) { return static_cast<std::int64_t>(unit(t, e).UntargetableByUnitType); },
       0, static_cast<std::int64_t>(EUnitType::Tower), 0, 0},
      {"UntargetableByRanged stays until the end", [] { return Kind(BuffBehavior::UNTARGETABLEBYRANGED); },
       [&](ModifiersTest& t, EntityHandle e) { return std::int64_t{static_cast<bool>(unit(t, e).UntargetableByRanged)}; }, 0, 1, 1, 0},
      {"UntargetableByAreaEffect", [] { return Kind(BuffBehavior::UNTARGETABLEBYAREAEFFECT); },
       [&](ModifiersTest& t, EntityHandle e) { return std::int64_t{static_cast<bool>(unit(t, e).UntargetableByAreaEffect)}; }, 0, 1, 0, 0},
      {"Fear disables behaviours once", [] { return Kind(BuffBehavior::FEAR); },
       [&](ModifiersTest& t, EntityHandle e) { return std::int64_t{unit(t, e).HasBehavioursDisabledCount}; }, 0, 1, 0, 0},
      {"ChangeIdle, reset only at the end", [] { return Kind(BuffBehavior::CHANGEIDLE); },
       [](ModifiersTest& t, EntityHandle e) { return std::int64_t{t.Store().Get<Animator>(e).idleIndex}; }, 1, 2, 2, 1},
      {"Damage at removal and again at the end", damage,
       [](ModifiersTest& t, EntityHandle e) { return static_cast<std::int64_t>(t.Pending(e).size()); }, 0, 0, 1, 2},
      {"HealthOverTime ticks at once, removal stops it", [] { return HealthOverTime(Fx(1), {}, Fx(10)); },
       [](ModifiersTest& t, EntityHandle e) { return static_cast<std::int64_t>(t.Pending(e).size()); }, 0, 1, 1, 1},
      {"ChangeGoldReward pays nothing when not dying",
       [] {
         BuffBehavior b{};
         b.ChangeGoldReward()->ExtraGold = Ratio(1, 2);
         return b;
       },
       [&](ModifiersTest& t, EntityHandle e) { return t.Store().Get<Modifiers>(e).IsDisabled ? -1 : std::int64_t{unit(t, e).GoldReward}; },
       10, 10, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const EntityHandle target = NewUnit();
    Store().AddOrGet<FollowPath>(target);
    EXPECT_EQ(c.probe(*this, target), c.before);
    Apply(Effect({c.behaviour()}), target);
    ASSERT_EQ(ModifiersOf(target).size(), 1u);
    EXPECT_EQ(c.probe(*this, target), c.started);
    ModifierUtils::RemoveModifierByPlayer(F(), target, P0, nullptr);
    EXPECT_EQ(ModifiersOf(target).size(), 1u) << "a removed modifier stays listed";
    EXPECT_EQ(c.probe(*this, target), c.removed);
    ModifierUtils::RemoveAll(F(), target, false, false);
    EXPECT_TRUE(ModifiersOf(target).empty());
    EXPECT_EQ(c.probe(*this, target), c.ended);
  }
}

// A removed stun ends again at its normal end: it must release only the count it took. With two
// stuns on a unit, removing and ending the first leaves the unit stunned by the second; a stun that
// the unit was immune to releases nothing.
TEST_F(ModifiersTest, AStunReleasesOnlyTheStunItTook) {
  const EntityHandle target = NewUnit();
  Apply(Effect({Kind(BuffBehavior::STUN)}, "first"), target);
  Apply(Effect({Kind(BuffBehavior::STUN)}, "second"), target, source_, P1);
  ASSERT_EQ(Store().Get<Unit>(target).StunCount, 2);

  ModifierUtils::RemoveModifierByPlayer(F(), target, P0, nullptr);
  EXPECT_EQ(Store().Get<Unit>(target).StunCount, 1) << "removal releases the first stun's count";
  ModifierUtils::RemoveModifierByID(F(), target, Utf8String24::FromString("first"));
  EXPECT_EQ(Store().Get<Unit>(target).StunCount, 1) << "its end must not release the second stun";
  EXPECT_TRUE(Unit::IsStunned(F(), target));
  ModifierUtils::RemoveModifierByID(F(), target, Utf8String24::FromString("second"));
  EXPECT_EQ(Store().Get<Unit>(target).StunCount, 0) << "an ended stun releases its own";

  // Immune to stuns: the stun finishes at once and its end releases nothing of another stun.
  const EntityHandle immune = NewUnit();
  Apply(Effect({Kind(BuffBehavior::STUN)}, "held"), immune, source_, P1);
  BuffBehavior immunity{};
  immunity.BuffImmunity()->BuffType = EBuff::STUN;
  Apply(Effect({immunity}, "immunity"), immune);
  Apply(Effect({Kind(BuffBehavior::STUN)}, "refused"), immune);
  EXPECT_EQ(Store().Get<Unit>(immune).StunCount, 1);
  Tick(immune);
  EXPECT_EQ(ModifiersOf(immune).size(), 2u) << "the immune stun finished and ended";
  EXPECT_EQ(Store().Get<Unit>(immune).StunCount, 1);
}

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
  ModifierUtils::RemoveAll(F(), target, true, false);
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
  ModifierUtils::RemoveAll(F(), target, true, false);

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
  ModifierUtils::RemoveAll(F(), alive, true, false);
  EXPECT_EQ(Count(Events(), EventOnEffectApplied::Id), 0) << "held back while the target lives";
  const EntityHandle dead = NewUnit();
  Apply(Effect({damage}), dead);
  Store().Get<Health>(dead).CurrentHealth = FixedPoint::Zero();
  (void)Events();
  ModifierUtils::RemoveAll(F(), dead, true, false);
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

// What abilities, projectiles and unit actions hand to modifiers: a copied modifier effect (what a
// projectile carries) owns its behaviours; the mark step adds to entity targets only; the removal
// step and the inflicted-modifier action reach every unit.
TEST_F(ModifiersTest, CopiesStepsAndUnitActionsReachModifiers) {
  TargetEffect original{};
  *original.Modifier() = Effect({Kind(BuffBehavior::STUN)}, "copied");
  TargetEffect copy = TargetEffectUtils::Duplicate(F(), original);
  ASSERT_NE(copy.TryModifier()->Behaviors.Handle, original.TryModifier()->Behaviors.Handle);
  TargetEffectUtils::Deinitialize(F(), original);
  const EntityHandle hit = NewUnit();
  Apply(*copy.TryModifier(), hit);
  EXPECT_EQ(Store().Get<Unit>(hit).StunCount, 1) << "the copy's behaviours outlive the original";
  TargetEffectUtils::Deinitialize(F(), copy);

  const EntityHandle marked = NewUnit();
  const EntityHandle other = NewUnit(P0);
  auto targets = F().Heap().AllocateList<TargetPosition>(2);
  F().Heap().ResolveList(targets).Add(CreateTargetPosition(F(), marked, EAttachPoint::Floor, {}));
  F().Heap().ResolveList(targets).Add(CreateTargetPosition(lockstep::FixedVector3{}));
  AbilityBehavior_MarkWithModifier mark{};
  mark.ModifierId = Utf8String24::FromString("mark");
  mark.Behaviors = Behaviours({Kind(BuffBehavior::INVULNERABLE)});
  ModifierSteps::MarkWithModifier(F(), source_, mark, targets);
  ASSERT_EQ(ModifiersOf(marked).size(), 1u);
  EXPECT_EQ(Store().Get<Buff>(ModifiersOf(marked)[0]).SourcePlayer, P0) << "the source's owner";
  Apply(Effect({Kind(BuffBehavior::INVULNERABLE)}, "mark"), other, other);
  AbilityBehavior_RemoveModifier remove{};
  remove.ModifierId = Utf8String24::FromString("mark");
  ModifierSteps::RemoveModifier(F(), remove);
  EXPECT_TRUE(ModifiersOf(marked).empty());
  EXPECT_TRUE(ModifiersOf(other).empty()) << "both players' units";

  Apply(Effect({Kind(BuffBehavior::STUN)}), marked);
  Apply(Effect({Kind(BuffBehavior::STUN)}), other);
  Apply(Effect({Kind(BuffBehavior::STUN)}), other, other);
  InstalledUnitHooks().RemoveInflictedModifiers(F(), source_);
  EXPECT_TRUE(ModifiersOf(marked).empty());
  EXPECT_EQ(ModifiersOf(other).size(), 1u) << "only what the source inflicted";
}

}  // namespace
}  // namespace sim::testing::modifiers
