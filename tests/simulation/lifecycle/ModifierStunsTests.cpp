// Modifiers whose buffs stun their unit: the unit's life counts each stun and stops its behaviour.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simulation/combat/ModifiersSystem.h"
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
    ModifierUtils::RemoveAll(F(), target);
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
  UnitCombat::RemoveInflictedModifiers(F(), source_);
  EXPECT_TRUE(ModifiersOf(marked).empty());
  EXPECT_EQ(ModifiersOf(other).size(), 1u) << "only what the source inflicted";
}

}  // namespace
}  // namespace sim::testing::modifiers
