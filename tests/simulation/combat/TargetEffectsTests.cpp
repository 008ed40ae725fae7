/*
 * Exercises what target effects do to a unit: damage with its modifiers, healing, instant kills
 * and tag changes, and how effects take their values from a keyed configuration tree. The fixture
 * builds units with known health, armour and stats, then applies one effect directly or a whole
 * list through the list entry point. Damage is read back from the unit's pending records, not from
 * its health, and reports are counted in the frame's event queue, which each read empties. One
 * extra system, placed last, can be told to fail on a death, so that error handling inside a list
 * can be observed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/core/Frame.h"
#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/combat/GeneratedAssets.h"
#include "tests/support/LayerSystems.h"
#include "tests/support/MatchStateStandIn.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::PlayerIndex;

FixedPoint Fx(std::int64_t value) { return FixedPoint::FromInt(value); }
FixedPoint Ratio(std::int64_t numerator, std::int64_t denominator) { return FixedPoint::FromRatio(numerator, denominator); }

// Fails every death signal while Throw is set; it comes after every system of the list.
class DeathFault : public ListedSystem, public ISignalOnDeath {
 public:
  DeathFault() : ListedSystem("DeathFault", lockstep::SystemKind::SignalOnly) {}
  // Runs as part of the kill itself, so the exception surfaces inside the effect that caused the
  // death.
  void OnDeath(Frame&, EntityHandle, EntityHandle) override {
    if (Throw) throw std::runtime_error("death handler");
  }
  bool Throw = false;
};

class TargetEffectsTest : public ::testing::Test {
 protected:
  // Systems() runs while context_ is being initialised and already writes deathFault_. That works
  // because deathFault_ is declared first: declared after context_, its nullptr initialiser would
  // run later and wipe the pointer.
  TargetEffectsTest() : context_(RuntimeConfig{}, Systems()), frame_(context_) {}

  std::vector<SystemPtr> Systems() {
    std::vector<SystemPtr> roots = testing::LayerSystems();
    auto fault = std::make_unique<DeathFault>();
    // Taken before the owner is moved into the list. The move does not relocate the object, so the
    // pointer stays usable as long as the systems live.
    deathFault_ = fault.get();
    roots.push_back(std::move(fault));
    return roots;
  }

  // A unit with 250 health (at 100 after damage), the given armour and the stats at their defaults.
  EntityHandle NewUnit(FixedPoint armour = FixedPoint::Zero(), EMovementSpace space = EMovementSpace::Ground,
                       EUnitTags tags = EUnitTags::Creep) {
    UnitSettings settings{};
    settings.Health.BaseHealth = Fx(250);
    settings.Health.PhysicalArmor = armour;
    settings.Health.MagicResistance = armour;
    auto& store = frame_.Entities();
    const EntityHandle entity = store.Create();
    store.AddOrGet<VeyTransform>(entity);
    store.AddOrGet<Health>(entity).Initialize(frame_, settings, 1);
    // Lowered after Initialize, so the unit starts at 100 of 250 and a heal has room to show.
    store.Get<Health>(entity).CurrentHealth = Fx(100);
    store.AddOrGet<Resistances>(entity).Initialize(settings);
    store.AddOrGet<UnitStats>(entity).Initialize(frame_);
    Unit& unit = store.AddOrGet<Unit>(entity);
    unit.MovementSpace = space;
    unit.Tags = tags;
    unit.GoldReward = 7;
    return entity;
  }

  // Values of the damage recorded but not yet taken from health, in list order. A unit whose list
  // does not resolve reads as having none.
  std::vector<FixedPoint> Pending(EntityHandle entity) {
    std::vector<FixedPoint> values;
    lockstep::FrameList<HealthData> list;
    if (!frame_.Heap().TryResolve(frame_.Entities().Get<Health>(entity).PendingDamages, list)) return values;
    for (std::int32_t i = 0; i < list.Count(); ++i) values.push_back(list.Get(i).Value);
    return values;
  }

  // The kinds of the events queued since the last call.
  std::vector<std::int32_t> Events() {
    std::vector<std::int32_t> kinds;
    // Dispatching empties the queue, so a call whose result is discarded drops the events raised
    // during setup.
    frame_.Events().Dispatch(frame_.Number(), [&](std::int32_t kind, const lockstep::SimulationEvent&) { kinds.push_back(kind); });
    return kinds;
  }
  static int Count(const std::vector<std::int32_t>& kinds, std::int32_t kind) {
    return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
  }

  // Minimum and maximum are equal, so the damage draw has one possible outcome and tests can
  // expect exact numbers.
  static TargetEffect_Damage Damage(FixedPoint amount, EDamageType type = EDamageType::Physical) {
    TargetEffect_Damage damage{};
    damage.MinDamage = amount;
    damage.MaxDamage = amount;
    damage.DamageType = type;
    damage.AbilityType = EAbilityType::BasicAttack;
    return damage;
  }

  lockstep::ListPtr<TargetEffect> List(const std::vector<TargetEffect>& effects) {
    auto list = frame_.Heap().AllocateList<TargetEffect>(static_cast<std::int32_t>(std::max<std::size_t>(1, effects.size())));
    for (const TargetEffect& effect : effects) frame_.Heap().ResolveList(list).Add(effect);
    return list;
  }
  static TargetPosition On(EntityHandle entity) {
    TargetPosition position{};
    position.Type = TargetPositionType::Entity;
    position.Target = entity;
    return position;
  }
  // The source is the null entity unless a test has set source_, so effects must cope without one.
  void Apply(lockstep::ListPtr<TargetEffect> list, EntityHandle target) {
    TargetEffectUtils::ApplyEffects(frame_, list, PlayerIndex::FromIndex(0), source_, On(target), EDamageRangeType::None,
                                    FixedPoint::Zero(), ERangeType::FiniteRange);
  }

  DeathFault* deathFault_ = nullptr;
  SimulationContext context_;
  Frame frame_;
  EntityHandle source_ = EntityHandle::None;
};

// The damage formula, case by case: resistances with piercing, True damage, the target's
// DamageReceived stat and critical hits.
TEST_F(TargetEffectsTest, DamageFollowsResistancesPiercingDamageReceivedAndCriticalHits) {
  struct Case {
    const char* why;
    TargetEffect_Damage effect;
    FixedPoint armour;
    FixedPoint damageReceivedPercent;
    std::vector<FixedPoint> records;
    int resisted;
    int applied;  // OnDamageApplied
  };
  auto piercing = [](TargetEffect_Damage d, FixedPoint p) {
    d.Piercing = p;
    return d;
  };
  // A critical hit adds a record of its own, here worth half of the hit. The chance is a fraction:
  // 1 is certain.
  auto critical = [](TargetEffect_Damage d, FixedPoint chance, PopType pop) {
    d.HasCriticalChance = true;
    d.CriticalSettings.ChancePercentage = chance;
    d.CriticalSettings.DamagePercentage = Ratio(1, 2);
    d.PopType = pop;
    return d;
  };
  // Piercing is subtracted from the armour, and the rest is the percentage withheld: 35 - 10
  // leaves 25 %, so 10 becomes 7.5. Piercing 40 against 35 stops at 0 rather than adding damage.
  // The critical record is half of the resisted value, 3.75. The last case lands no critical hit,
  // yet its pop type alone brings an OnDamageApplied event.
  const Case cases[] = {
      {"35 % armour, piercing 10", piercing(Damage(Fx(10)), Fx(10)), Fx(35), {}, {Ratio(15, 2)}, 1, 0},
      {"piercing beyond the armour", piercing(Damage(Fx(10)), Fx(40)), Fx(35), {}, {Fx(10)}, 0, 0},
      {"True damage ignores armour", Damage(Fx(10), EDamageType::True), Fx(35), {}, {Fx(10)}, 0, 0},
      {"magic resistance", Damage(Fx(10), EDamageType::Magic), Fx(50), {}, {Fx(5)}, 1, 0},
      {"DamageReceived +100 %", Damage(Fx(10)), {}, Fx(100), {Fx(20)}, 0, 0},
      {"a sure critical hit", critical(piercing(Damage(Fx(10)), Fx(10)), Fx(1), PopType::None), Fx(35),
       {}, {Ratio(15, 2), Ratio(15, 4)}, 1, 1},
      {"a critical chance of 0 with a pop type", critical(Damage(Fx(10)), Fx(-1), PopType::Melee), {}, {}, {Fx(10)}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // A new target per case starts without pending records from the case before.
    const EntityHandle target = NewUnit(c.armour);
    if (c.damageReceivedPercent != FixedPoint::Zero()) {
      // The bonus goes in as a percentage, so 100 doubles the 10 to 20. It is not a resistance,
      // and no resisted event is expected for it.
      frame_.Entities().Get<UnitStats>(target).AddModifier(frame_, EStatType::DamageReceived, EntityHandle::None,
                                                            FixedPoint::Zero(), c.damageReceivedPercent);
    }
    (void)Events();
    TargetEffects::DamageEntity(frame_, c.effect, source_, target, EDamageRangeType::None, EAbilityType::BasicAttack);
    EXPECT_EQ(Pending(target), c.records);
    const auto kinds = Events();
    EXPECT_EQ(Count(kinds, EventOnDamageResisted::Id), c.resisted);
    EXPECT_EQ(Count(kinds, EventOnEffectApplied::Id), 1) << "one per hit, critical or not";
    EXPECT_EQ(Count(kinds, EventOnDamageApplied::Id), c.applied);
  }
}

TEST_F(TargetEffectsTest, ExtraDamageAddsPerApplyingEntryOfTheTargetsMovementSpace) {
  struct Case {
    const char* why;
    EMovementSpace space;
    FixedPoint percentOverride;
    FixedPoint expected;
  };
  // The percentage multiplies the base damage only, and the absolute part is added afterwards: (10
  // + 5) x 1.5 would give 22.5 instead of 20. An override of 0 leaves the entry's own 50 % in
  // force.
  const Case cases[] = {
      {"flying: 5 + 1.5 x 10", EMovementSpace::Flying, {}, Fx(20)},
      {"ground: no entry applies", EMovementSpace::Ground, {}, Fx(10)},
      {"percent override 25: 5 + 1.25 x 10", EMovementSpace::Flying, Fx(25), Ratio(35, 2)},
  };
  source_ = NewUnit();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TargetEffect_Damage effect = Damage(Fx(10));
    effect.HasExtraDamage = true;
    effect.DamageMovementPercentage = c.percentOverride;
    effect.ExtraDamages = frame_.Heap().AllocateList<ExtraDamage>(2);
    ExtraDamage flying{};
    flying.TargetMovement = true;
    flying.Movement = EMovementSpace::Flying;
    flying.PercentValue = Fx(50);
    flying.AbsoluteValue = Fx(5);
    // The same values with the condition switched off. If this entry counted, a flying target
    // would take another 10 at 50 %.
    ExtraDamage inactive = flying;
    inactive.TargetMovement = false;
    frame_.Heap().ResolveList(effect.ExtraDamages).Add(flying);
    frame_.Heap().ResolveList(effect.ExtraDamages).Add(inactive);
    const EntityHandle target = NewUnit(FixedPoint::Zero(), c.space);
    TargetEffects::DamageEntity(frame_, effect, source_, target, EDamageRangeType::None, EAbilityType::BasicAttack);
    EXPECT_EQ(Pending(target), std::vector<FixedPoint>{c.expected});
  }
}

// The area form searches around the target with its range widened by the source's Range stat and
// hits every unit found; the working copy's range is what OnEffectApplied reports.
TEST_F(TargetEffectsTest, AreaDamageHitsEveryUnitInTheWidenedRange) {
  source_ = NewUnit();
  frame_.Entities().Get<UnitStats>(source_).AddModifier(frame_, EStatType::Range, EntityHandle::None, FixedPoint::Zero(),
                                                        Fx(100));
  std::vector<EntityHandle> units;
  // The unit at x = 0 is the target itself and is hit as well. The one at 3 stands exactly on the
  // edge of the widened range, so it also checks that the edge is included; at the plain range of
  // 1.5 it would be missed.
  for (const std::int64_t x : {0, 1, 3, 5}) {
    const EntityHandle unit = NewUnit();
    frame_.Entities().Get<VeyTransform>(unit).Position = {Fx(x), Fx(-2), FixedPoint::Zero()};
    frame_.Entities().AddOrGet<Target>(unit).MovementSpace = EMovementSpace::Ground;
    units.push_back(unit);
  }
  TargetEffect_Damage effect = Damage(Fx(10));
  effect.IsAreaEffect = true;
  effect.TargetingParams.Range = Ratio(3, 2);
  // Above the number of units, so that range alone decides who is hit.
  effect.TargetingParams.MaxTargetCount = 10;
  (void)Events();
  TargetEffects::ApplyDamage(frame_, effect, PlayerIndex::FromIndex(0), source_, units[0], EDamageRangeType::None);
  EXPECT_EQ(Pending(units[0]), std::vector<FixedPoint>{Fx(10)});
  EXPECT_EQ(Pending(units[1]), std::vector<FixedPoint>{Fx(10)});
  EXPECT_EQ(Pending(units[2]), std::vector<FixedPoint>{Fx(10)}) << "3 is within 1.5 x 2";
  EXPECT_TRUE(Pending(units[3]).empty());
  EXPECT_EQ(Count(Events(), EventOnEffectApplied::Id), 3);
}

TEST_F(TargetEffectsTest, HealAddsItsShareOfMaximumHealthAndTheDrawAtOnce) {
  const EntityHandle target = NewUnit();
  TargetEffect_Heal heal{};
  // The share is taken from maximum, not current, health: 10 % of 250 is 25, and with the draw of
  // 5 the unit goes from 100 to 130. A share of current health would end at 115.
  heal.PercentageHeal = Fx(10);
  heal.MinHeal = Fx(5);
  heal.MaxHeal = Fx(5);
  TargetEffects::ApplyHeal(frame_, heal, source_, target, EDamageRangeType::None);
  EXPECT_EQ(frame_.Entities().Get<Health>(target).CurrentHealth, Fx(130));
  // Unlike damage, a heal leaves no pending record.
  EXPECT_TRUE(Pending(target).empty());
}

TEST_F(TargetEffectsTest, InstakillSparesBossesAndFailedChancesAndCanOmitTheReward) {
  struct Case {
    const char* why;
    EUnitTags tags;
    std::int32_t flags;
    FixedPoint chance;
    bool killed;
  };
  const auto hasChance = static_cast<std::int32_t>(EInstakillTargetEffectFlags::HasChance);
  const auto omit = static_cast<std::int32_t>(EInstakillTargetEffectFlags::OmitGoldReward);
  // Chance counts only with the HasChance flag: the first creep dies with a chance of 0 because
  // the flag is absent. A boss is spared with and without OmitGoldReward, and that flag must not
  // touch the reward of a unit that survives.
  const Case cases[] = {
      {"a living creep", EUnitTags::Creep, 0, {}, true},
      {"a boss", EUnitTags::Boss, 0, {}, false},
      {"a chance of 0", EUnitTags::Creep, hasChance, {}, false},
      {"a boss without the reward", EUnitTags::Boss, omit, {}, false},
      {"without the reward", EUnitTags::Creep, omit, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const EntityHandle target = NewUnit(FixedPoint::Zero(), EMovementSpace::Ground, c.tags);
    TargetEffect_Instakill kill{};
    kill.Flags = static_cast<EInstakillTargetEffectFlags>(c.flags);
    kill.Chance = c.chance;
    TargetEffects::KillEntity(frame_, kill, target);
    EXPECT_EQ(!frame_.Entities().Get<Health>(target).IsAlive(), c.killed);
    // A death pays the reward and clears it; a spared unit keeps it.
    if (!c.killed) {
      EXPECT_EQ(frame_.Entities().Get<Unit>(target).GoldReward, 7);
    }
  }
}

// The list applies in order; a tag outside the family and an effect that fails are logged, a unit
// effect without units spawns nothing, and the next effect still applies.
TEST_F(TargetEffectsTest, AListAppliesInOrderAndAnEffectThatCannotApplyDoesNotStopTheRest) {
  const EntityHandle target = NewUnit();
  TargetEffect damage{};
  *damage.Damage() = Damage(Fx(10));
  TargetEffect none{};
  // Selecting the kind through its accessor and leaving the fields at their defaults gives a unit
  // effect without units. The effect declared before it has no kind at all.
  TargetEffect noUnits{};
  (void)noUnits.Unit();
  TargetEffect retag{};
  retag.ChangeUnitTag()->DesiredTag = EUnitTags::Skeleton;
  // The entries that do nothing sit between two damages, and the tag change is last, so the second
  // damage and the new tag prove that the list went on.
  const auto list = List({damage, none, noUnits, damage, retag});
  lockstep::LogCapture capture;
  Apply(list, target);
  EXPECT_EQ(Pending(target), (std::vector<FixedPoint>{Fx(10), Fx(10)}));
  EXPECT_EQ(frame_.Entities().Get<Unit>(target).Tags, EUnitTags::Skeleton) << "the whole mask replaced";
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].Text, "Method not implemented");

  // A death handler that fails makes the kill fail: logged, and the tag change after it applies.
  const EntityHandle victim = NewUnit();
  deathFault_->Throw = true;
  TargetEffect kill{};
  (void)kill.Instakill();
  Apply(List({kill, retag}), victim);
  EXPECT_EQ(frame_.Entities().Get<Unit>(victim).Tags, EUnitTags::Skeleton);
  // The capture spans both lists, so this is one new line. Its text gives the failed effect's
  // index within its own list and the message of the exception.
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[1].Text, "Target effect 0 of the list failed: death handler");

}

TEST_F(TargetEffectsTest, NothingAppliesOnceTheMatchHasEnded) {
  const EntityHandle target = NewUnit();
  TargetEffect damage{};
  *damage.Damage() = Damage(Fx(10));
  const auto list = List({damage});
  // Match comes last and pending records add up, so a hit in either earlier state would show as an
  // extra record.
  for (const EGameplayState state : {EGameplayState::MatchEnd, EGameplayState::Deactivate, EGameplayState::Match}) {
    testing::SetGameplayState(frame_, state);
    Apply(list, target);
  }
  EXPECT_EQ(Pending(target), std::vector<FixedPoint>{Fx(10)}) << "only in Match";
  // The state is still Match here, so it is the null list that does nothing, not the state.
  Apply({}, target);
  EXPECT_EQ(Pending(target).size(), 1u) << "a null list";
}

TEST_F(TargetEffectsTest, AListIsConfiguredUnderEachEffectsKeyOrItsKindsDefault) {
  ConfigurationValue root;
  auto node = [](std::string key, std::vector<ConfigurationValue> children) {
    ConfigurationValue value;
    value.Key = std::move(key);
    value.Dict.Values = std::move(children);
    return value;
  };
  // A leaf holds its values in level order. A single value also serves a higher level:
  // magicPenetration has only 4, and level 2 reads 4.
  auto fixed = [](std::string key, std::vector<FixedPoint> values) {
    ConfigurationValue value;
    value.Key = std::move(key);
    value.Type = ConfigurationValueType::FP;
    value.FP.Values = std::move(values);
    return value;
  };
  root.Dict.Values = {node("damage", {fixed("minDamage", {Fx(1), Fx(2)}), fixed("armorPiercing", {Fx(9)}),
                                      fixed("magicPenetration", {Fx(4)})}),
                      node("big", {fixed("maxDamage", {Fx(50), Fx(60)})}),
                      node("heal", {fixed("percentageHeal", {Fx(3)})})};
  TargetEffect plain{};
  *plain.Damage() = Damage(Fx(10), EDamageType::Magic);
  TargetEffect named = plain;
  // An Id replaces the kind's default key and is not combined with it: this effect reads only the
  // "big" node, so the minDamage under "damage" does not reach it.
  named.Damage()->Id = Utf8String24::FromString("big");
  TargetEffect missing{};
  missing.Instakill()->Chance = Ratio(1, 4);
  TargetEffect heal{};
  (void)heal.Heal();
  const auto list = List({plain, named, missing, heal});
  // Levels count from 1, so level 2 picks the second value: minDamage 2 and maxDamage 60. The
  // effects stored in the list are changed; the local ones they were copied from are not.
  TargetEffectUtils::ConfigureList(frame_, list, root, 2);
  const auto configured = frame_.Heap().ResolveList(list);
  EXPECT_EQ(configured.Get(0).TryDamage()->MinDamage, Fx(2));
  EXPECT_EQ(configured.Get(0).TryDamage()->Piercing, Fx(4)) << "magic reads magicPenetration only";
  EXPECT_EQ(configured.Get(1).TryDamage()->MaxDamage, Fx(60));
  EXPECT_EQ(configured.Get(1).TryDamage()->MinDamage, Fx(10)) << "a missing key keeps the value";
  EXPECT_EQ(configured.Get(2).TryInstakill()->Chance, Ratio(1, 4)) << "no instakill node";
  EXPECT_EQ(configured.Get(3).TryHeal()->PercentageHeal, Fx(3));
  // An effect without a kind has no default to fall back on, so its key is empty.
  EXPECT_EQ(TargetEffectUtils::GetConfigurationKey(TargetEffect{}).ByteCount, 0);
}

TEST(TargetEffectUtils, IsInRangeCountsThePointOnTheCircle) {
  const lockstep::FixedVector2 center{Fx(1), Fx(1)};
  // The offset is (3, 4), so the distance is 5: on the circle at radius 5, but outside at 4.9,
  // whose square 24.01 is below 25.
  EXPECT_TRUE(TargetEffectUtils::IsInRange(center, {Fx(4), Fx(5)}, Fx(5)));
  EXPECT_FALSE(TargetEffectUtils::IsInRange(center, {Fx(4), Fx(5)}, Ratio(49, 10)));
  EXPECT_TRUE(TargetEffectUtils::IsInRange(center, center, FixedPoint::Zero()));
  // 1/256 off the centre: the smallest offset whose fixed-point square is not 0.
  EXPECT_FALSE(TargetEffectUtils::IsInRange(center, {Fx(1), FixedPoint::FromRaw(Fx(1).Raw + 256)}, FixedPoint::Zero()));
}

}  // namespace
}  // namespace sim
