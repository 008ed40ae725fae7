/*
 * Applies and configures target effects, the tagged records that say what a hit does. ApplyEffects
 * walks a list and passes each entry through ApplyOne to the code for its kind; damage and heals
 * end as records handed to the target's Health, and an instakill ends in KillOrDestroy.
 * ConfigureList is the other path: it finds the node for each effect by key and overwrites the
 * fields that have a value there. Random draws go through the frame, so their number and order are
 * part of the simulation's outcome.
 */
#include "simulation/combat/TargetEffects.h"

#include <string_view>

#include <fmt/format.h>

#include "platform/lockstep/Log.h"
#include "platform/lockstep/TickErrors.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/combat/UnitEffect.h"
#include "simulation/combat/UnitDeath.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/MathUtils.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/RangeUtils.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

namespace {

// Indexed by the effect's tag, so the order must follow the tag values. A new kind needs its key
// at the matching place, and InFamily must still keep the index inside the array.
constexpr const char* DefaultKeys[] = {"", "damage", "modifier", "unit", "instakill", "heal", "runBehavior", "changeUnitTag"};

bool InFamily(std::int32_t tag) { return tag >= TargetEffect::DAMAGE && tag <= TargetEffect::CHANGEUNITTAG; }

// Earlier effects of the same list may have destroyed the entity.
bool IsLiveTarget(Frame& frame, EntityHandle entity) {
  // An entity waiting for its destruction still exists in the store, so it has to be ruled out
  // separately.
  return entity.IsValid() && frame.Entities().Exists(entity) && !frame.Entities().IsDestroyPending(entity);
}

bool MatchHasEnded(Frame& frame) {
  EGameplayState state{};
  // When no gameplay state can be read, the match counts as still running.
  return TryGetGameplayState(frame, state) && (state == EGameplayState::MatchEnd || state == EGameplayState::Deactivate);
}

// The centre of an area form: the target's position when it is a valid entity, else the source's;
// none when the chosen entity has no transform.
bool AreaCenter(Frame& frame, EntityHandle source, EntityHandle target, FixedVector2& center) {
  const EntityHandle chosen = target.IsValid() && frame.Entities().Exists(target) ? target : source;
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(chosen);
  if (transform == nullptr) return false;
  center = FixedVector2{transform->Position.X, transform->Position.Y};
  return true;
}

// The hit's views: every entry at the target, or in area form the unit-targeted entries at each
// found entity (SpawnFoundViews) and the others once at the centre.
void SpawnHitViews(Frame& frame, lockstep::ListPtr<VisualEffectSettings> views, EntityHandle source, EntityHandle target) {
  VisualEffectUtils::SpawnVisualEffects(frame, views, {.source = source, .target = target});
}

void SpawnFoundViews(Frame& frame, lockstep::ListPtr<VisualEffectSettings> views, EntityHandle source, EntityHandle found) {
  // Together with SpawnCenterViews this splits the entries in two. With three entities found, a
  // unit-targeted entry is spawned three times and another entry once, at the centre.
  VisualEffectUtils::SpawnVisualEffects(frame, views, {.source = source, .target = found, .excludeNonTargetUnits = true});
}

void SpawnCenterViews(Frame& frame, lockstep::ListPtr<VisualEffectSettings> views, EntityHandle source, EntityHandle target,
                      FixedVector2 center) {
  // Runs even when the search found nobody, so an area hit that strikes no one still shows its
  // views at the centre, at height zero.
  VisualEffectUtils::SpawnVisualEffects(frame, views,
                                        {.source = source,
                                         .at = lockstep::FixedVector3{center.X, center.Y, FixedPoint::Zero()},
                                         .target = target,
                                         .excludeTargetUnits = true});
}

// A look-up that misses resets its out value: only a found key may change the field.
template <typename T>
void ReadKey(const IConfiguration& configuration, std::string_view key, std::int32_t level, T& field) {
  T value{};
  if (configuration.TryGetValue(key, level, value)) field = value;
}

// Turns a percentage into a fraction, 25 into 0.25. The division works on the raw integer and
// drops the remainder.
FixedPoint Hundredth(FixedPoint value) { return FixedPoint::FromRaw(value.Raw / 100); }

HealthData Record(EHealthAction action, EDamageRangeType rangeType, EntityHandle source, EntityHandle target,
                  FixedPoint value) {
  HealthData data{};
  data.Action = action;
  data.RangeType = rangeType;
  data.IsReturnDamage = false;
  data.Source = source;
  data.Target = target;
  data.Value = value;
  return data;
}

// d × the resistance multiplier, raising OnDamageResisted when it reduced anything.
FixedPoint Resisted(Frame& frame, const TargetEffect_Damage& effect, EntityHandle target, FixedPoint damage) {
  const Resistances* resistances = frame.Entities().TryGet<Resistances>(target);
  if (resistances == nullptr) return damage;
  // With a multiplier of 0.6, 100 damage becomes 60 and the event is raised. At 1 or above there
  // is no event, and a multiplier above 1 makes the damage larger.
  const FixedPoint multiplier = resistances->GetResistanceMultiplier(frame, target, effect.DamageType, effect.Piercing);
  if (multiplier < FixedPoint::OneValue()) {
    events::OnDamageResisted(frame.Events(), frame.IsVerified(), frame.Number(), target, effect.DamageType);
  }
  return damage * multiplier;
}

// Queues the damage record and raises OnEffectApplied; nothing for a target without Health.
bool QueueDamage(Frame& frame, const TargetEffect_Damage& effect, EntityHandle source, EntityHandle target,
                 EDamageRangeType rangeType, FixedPoint damage) {
  Health* health = frame.Entities().TryGet<Health>(target);
  // The result tells the rolled DamageEntity whether to go on: without Health there is no critical
  // roll and no pop either.
  if (health == nullptr) return false;
  health->ApplyHealthData(frame, Record(EHealthAction::Remove, rangeType, source, target, damage));
  events::OnEffectApplied(frame.Events(), frame.IsVerified(), frame.Number(), target, effect.DamageType, damage,
                          effect.TargetingParams.Range, source);
  return true;
}

void ApplyOne(Frame& frame, const TargetEffect& effect, PlayerIndex sourcePlayer, EntityHandle source,
              const TargetPosition& target, EDamageRangeType damageRangeType, FixedPoint sourceRange,
              ERangeType rangeType) {
  // Damage and instakill spawn their own views, as these differ between the single and the area
  // form. Heal has only the single form, so its views are spawned here, even when the target could
  // not be healed.
  switch (effect.Field()) {
    case TargetEffect::DAMAGE:
      TargetEffects::ApplyDamage(frame, *effect.TryDamage(), sourcePlayer, source, target.Target, damageRangeType);
      return;
    case TargetEffect::INSTAKILL:
      TargetEffects::ApplyInstakill(frame, *effect.TryInstakill(), sourcePlayer, source, target.Target);
      return;
    case TargetEffect::HEAL:
      TargetEffects::ApplyHeal(frame, *effect.TryHeal(), source, target.Target, damageRangeType);
      SpawnHitViews(frame, effect.TryHeal()->VisualEffects, source, target.Target);
      return;
    case TargetEffect::CHANGEUNITTAG:
      TargetEffects::ApplyChangeUnitTag(frame, *effect.TryChangeUnitTag(), target.Target);
      return;
    case TargetEffect::RUNBEHAVIOR:
      TargetEffects::ApplyRunBehavior(frame, *effect.TryRunBehavior(), sourcePlayer, source);
      return;
    case TargetEffect::MODIFIER:
      ModifierUtils::ApplyEffect(frame, *effect.TryModifier(), source, target, sourcePlayer, sourceRange, rangeType);
      return;
    case TargetEffect::UNIT:
      UnitEffects::Apply(frame, *effect.TryUnit(), source, target.Target, sourcePlayer, target);
      return;
    default:
      lockstep::Log::Error("Method not implemented");
      return;
  }
}

}  // namespace

// ---------------------------------------------------------------- the list

namespace TargetEffectUtils {

void ApplyEffects(Frame& frame, lockstep::ListPtr<TargetEffect> effects, PlayerIndex sourcePlayer, EntityHandle source,
                  const TargetPosition& target, EDamageRangeType damageRangeType, FixedPoint sourceRange,
                  ERangeType rangeType) {
  // Tested once for the whole list and not again between effects.
  if (MatchHasEnded(frame)) return;
  lockstep::FrameList<TargetEffect> list;
  if (effects.IsNone() || !frame.Heap().TryResolve(effects, list)) return;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    // A copy: what a kind changes on itself while applied (a widened area) is not written back.
    const TargetEffect effect = list.Get(i);
    // Each effect runs in a guard of its own, with a label that names its place in the list.
    lockstep::GuardTickWork([&] { ApplyOne(frame, effect, sourcePlayer, source, target, damageRangeType, sourceRange, rangeType); },
                            [&] { return fmt::format("Target effect {0} of the list", i); });
    // An effect may have changed the heap: the list is resolved again before the next one.
    if (!frame.Heap().TryResolve(effects, list)) return;
  }
}

bool IsInRange(FixedVector2 center, FixedVector2 position, FixedPoint range) {
  const FixedPoint dx = position.X - center.X;
  const FixedPoint dy = position.Y - center.Y;
  // Compares squares, which avoids a square root, and the border counts as inside: for a range of
  // 5, an offset of 3 and 4 gives 25 against 25 and is in range.
  return range * range >= dx * dx + dy * dy;
}

Utf8String24 GetConfigurationKey(const TargetEffect& effect) {
  const std::int32_t tag = effect.Field();
  // A tag outside the known kinds gives an empty key, which ConfigureList takes to mean the whole
  // configuration. The test also protects the index into DefaultKeys below.
  if (!InFamily(tag)) return Utf8String24{};
  const Utf8String24* id = nullptr;
  switch (tag) {
    case TargetEffect::DAMAGE: id = &effect.TryDamage()->Id; break;
    case TargetEffect::MODIFIER: id = &effect.TryModifier()->Id; break;
    case TargetEffect::UNIT: id = &effect.TryUnit()->Id; break;
    case TargetEffect::INSTAKILL: id = &effect.TryInstakill()->Id; break;
    case TargetEffect::HEAL: id = &effect.TryHeal()->Id; break;
    case TargetEffect::RUNBEHAVIOR: id = &effect.TryRunBehavior()->Id; break;
    case TargetEffect::CHANGEUNITTAG: id = &effect.TryChangeUnitTag()->Id; break;
    default: break;
  }
  // An Id set on the effect wins over the default of its kind. A damage effect with the Id "burn"
  // reads the node "burn", and one without an Id reads "damage".
  if (id != nullptr && id->ByteCount != 0) return *id;
  return Utf8String24::FromString(DefaultKeys[tag]);
}

void Configure(Frame& frame, TargetEffect& effect, const IConfiguration& configuration, std::int32_t level,
               std::int32_t upgradeLevel) {
  switch (effect.Field()) {
    case TargetEffect::DAMAGE: TargetEffects::ConfigureDamage(*effect.Damage(), configuration, level); return;
    case TargetEffect::INSTAKILL: TargetEffects::ConfigureInstakill(*effect.Instakill(), configuration, level); return;
    case TargetEffect::HEAL: TargetEffects::ConfigureHeal(*effect.Heal(), configuration, level); return;
    case TargetEffect::MODIFIER: ModifierUtils::ConfigureEffect(frame, *effect.Modifier(), configuration, level); return;
    case TargetEffect::UNIT: UnitEffects::Configure(*effect.Unit(), &configuration, level, upgradeLevel); return;
    case TargetEffect::RUNBEHAVIOR:
    // These two kinds read nothing from the configuration, so they return without the error of an
    // unknown kind.
    case TargetEffect::CHANGEUNITTAG: return;
    default: lockstep::Log::Error("Method not implemented"); return;
  }
}

void Initialize(Frame& frame, TargetEffect& effect) {
  // Unit is the one kind that needs setting up here; the others are left as they are.
  if (effect.Field() == TargetEffect::UNIT) UnitEffects::Initialize(frame, *effect.Unit());
}

void InitializeList(Frame& frame, lockstep::ListPtr<TargetEffect> effects) {
  lockstep::FrameList<TargetEffect> list;
  if (effects.IsNone() || !frame.Heap().TryResolve(effects, list)) return;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    TargetEffect effect = list.Get(i);
    Initialize(frame, effect);
    // The loop works on a copy of the entry, so what Initialize changed has to be stored back.
    list.Set(i, effect);
  }
}

void ConfigureList(Frame& frame, lockstep::ListPtr<TargetEffect> effects, const IConfiguration& configuration,
                   std::int32_t level, std::int32_t upgradeLevel) {
  lockstep::FrameList<TargetEffect> list;
  if (effects.IsNone() || !frame.Heap().TryResolve(effects, list)) return;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    TargetEffect effect = list.Get(i);
    const Utf8String24 key = GetConfigurationKey(effect);
    // An effect with an empty key is configured from the whole configuration. Two effects with the
    // same key read the same node, so two damage effects need different Ids to get different
    // values.
    const IConfiguration* node = &configuration;
    if (key.ByteCount != 0 && !configuration.TryGetValue(key, node)) {
      // Without a node of its own only the Unit kind takes anything: the levels of its units.
      if (effect.Field() != TargetEffect::UNIT) continue;
      UnitEffects::Configure(*effect.Unit(), nullptr, level, upgradeLevel);
    } else {
      Configure(frame, effect, *node, level, upgradeLevel);
    }
    // Reached only by effects that took something. An entry skipped above keeps its stored values
    // untouched.
    list.Set(i, effect);
  }
}

}  // namespace TargetEffectUtils

// ---------------------------------------------------------------- the kinds

namespace TargetEffects {

void ApplyDamage(Frame& frame, TargetEffect_Damage effect, PlayerIndex sourcePlayer, EntityHandle source,
                 EntityHandle target, EDamageRangeType rangeType) {
  // The single form hits the given target alone and does not search. The views are spawned even
  // when DamageEntity turned the target down.
  if (!effect.IsAreaEffect) {
    DamageEntity(frame, effect, source, target, rangeType, effect.AbilityType);
    SpawnHitViews(frame, effect.VisualEffects, source, target);
    return;
  }
  // The parameter is a copy, so the range worked out for this source lasts for this call only.
  // Written to the shared effect, it would build up from one hit to the next.
  effect.TargetingParams.Range = RangeUtils::GetFinalRange(frame, source, effect.TargetingParams.Range);
  FixedVector2 center{};
  // Without a centre there is nothing to search around: no damage is dealt and no views are
  // spawned.
  if (!AreaCenter(frame, source, target, center)) return;
  // A damage signal handler may search again, with lists of its own.
  const TargetSearcher::LentLists lists(frame);
  const TargetSearcher::TargetList& found = TargetSearcher::FindTargets(
      frame, center, sourcePlayer, effect.TargetingParams, EntityHandle::None, true, nullptr, EAbilityTargetType::Melee, *lists);
  for (const EntityHandle entity : found) {
    // An earlier hit of this loop may have removed a later entry of the list. DamageEntity tests
    // each target again, so such an entry is passed over.
    DamageEntity(frame, effect, source, entity, rangeType, effect.AbilityType);
    SpawnFoundViews(frame, effect.VisualEffects, source, entity);
  }
  SpawnCenterViews(frame, effect.VisualEffects, source, target, center);
}

void DamageEntity(Frame& frame, const TargetEffect_Damage& effect, EntityHandle source, EntityHandle target,
                  EDamageRangeType rangeType, EAbilityType abilityType) {
  if (!IsLiveTarget(frame, target)) return;
  FixedPoint damage = MathUtils::GetRandomNumber(frame, effect.MinDamage, effect.MaxDamage);
  if (const UnitStats* stats = frame.Entities().TryGet<UnitStats>(source)) {
    const FixedPoint multiplier = stats->GetFinalDamageMultiplier(frame, rangeType, abilityType);
    FixedPoint percent{};
    FixedPoint flat{};
    CalculateExtraDamage(frame, effect, target, percent, flat);
    // The extra percentage is added to the source's multiplier, not multiplied with it. A roll of
    // 100 with a multiplier of 1.2, 0.25 extra and 10 flat gives 10 + 1.45 * 100 = 155. A source
    // without UnitStats deals the plain roll, without any extra damage.
    damage = flat + (multiplier + percent) * damage;
  }
  damage = Resisted(frame, effect, target, damage);
  if (const UnitStats* stats = frame.Entities().TryGet<UnitStats>(target)) {
    // The target's own factor comes after its resistance. The 155 from above, with a resistance
    // multiplier of 0.8 and DamageReceived at 1.5, becomes 124 and then 186.
    damage = damage * stats->GetFinalValue(frame, EStatType::DamageReceived);
  }
  if (!QueueDamage(frame, effect, source, target, rangeType, damage)) return;
  bool critical = false;
  if (effect.HasCriticalChance) {
    // The chance is compared with a draw from 0 to 1, so it is a fraction: 0.2 stands for one hit
    // in five. The draw is made only for effects with HasCriticalChance, so switching that on
    // shifts the random numbers that follow.
    critical = effect.CriticalSettings.ChancePercentage >= MathUtils::GetRandomNumber01(frame);
    if (critical) {
      // The health component may have gone with a signal handler of the first record.
      if (Health* health = frame.Entities().TryGet<Health>(target)) {
        // The critical part is a second record on top of the first, not a replacement. For 186
        // damage and a DamagePercentage of 0.5 it adds 93, for 279 in total. It does not go
        // through QueueDamage, so OnEffectApplied is not raised for it here.
        health->ApplyHealthData(frame, Record(EHealthAction::Remove, rangeType, source, target,
                                              damage * effect.CriticalSettings.DamagePercentage));
      }
    }
  }
  // A critical hit replaces the effect's own pop, and shows one even when the effect has None.
  const PopType pop = critical ? PopType::Critical : effect.PopType;
  if (pop != PopType::None) events::OnDamageApplied(frame.Events(), frame.IsVerified(), frame.Number(), target, pop);
}

void DamageEntity(Frame& frame, const TargetEffect_Damage& effect, EntityHandle source, EntityHandle target,
                  EDamageRangeType rangeType, FixedPoint damageToApply) {
  // This form takes a given amount instead of rolling one. It tests for the end of the match
  // itself, which the rolled form leaves to ApplyEffects.
  if (MatchHasEnded(frame) || !IsLiveTarget(frame, target)) return;
  FixedPoint damage = damageToApply;
  if (const UnitStats* stats = frame.Entities().TryGet<UnitStats>(source)) {
    // Only the source's Damage stat and the target's resistance change the amount: 50 with a stat
    // of 1.2 and a resistance multiplier of 0.5 ends at 30. Extra damage, DamageReceived, critical
    // hits and pops play no part.
    damage = damage * stats->GetFinalValue(frame, EStatType::Damage);
  }
  damage = Resisted(frame, effect, target, damage);
  QueueDamage(frame, effect, source, target, rangeType, damage);
}

void CalculateExtraDamage(Frame& frame, const TargetEffect_Damage& effect, EntityHandle target,
                          FixedPoint& damageMultiplier, FixedPoint& extraDamageValue) {
  // Both results are cleared first, so each early return below leaves the caller with no extra
  // damage.
  damageMultiplier = FixedPoint::Zero();
  extraDamageValue = FixedPoint::Zero();
  const Unit* unit = frame.Entities().TryGet<Unit>(target);
  if (!effect.HasExtraDamage || unit == nullptr) return;
  lockstep::FrameList<ExtraDamage> entries;
  if (effect.ExtraDamages.IsNone() || !frame.Heap().TryResolve(effect.ExtraDamages, entries)) return;
  for (std::int32_t i = 0; i < entries.Count(); ++i) {
    const ExtraDamage entry = entries.Get(i);
    // An entry counts only when it is bound to a movement kind and that kind is the target's own.
    if (!entry.TargetMovement || entry.Movement != unit->MovementSpace) continue;
    // A value on the effect itself takes the place of the entry's, and zero there means not set.
    // Matching entries add up: 20 and 30 percent give 0.5, but with 40 on the effect each of the
    // two gives 0.4, so 0.8 together.
    damageMultiplier += Hundredth(effect.DamageMovementPercentage != FixedPoint::Zero() ? effect.DamageMovementPercentage
                                                                                         : entry.PercentValue);
    extraDamageValue += effect.ExtraMovementDamage != FixedPoint::Zero() ? effect.ExtraMovementDamage : entry.AbsoluteValue;
  }
}

void ApplyInstakill(Frame& frame, const TargetEffect_Instakill& effect, PlayerIndex sourcePlayer, EntityHandle source,
                    EntityHandle target) {
  // The views do not depend on the outcome: a boss, or a target spared by the chance, still shows
  // them.
  if (!effect.IsAreaEffect) {
    KillEntity(frame, effect, target);
    SpawnHitViews(frame, effect.VisualEffects, source, target);
    return;
  }
  FixedVector2 center{};
  if (!AreaCenter(frame, source, target, center)) return;
  const TargetSearcher::LentLists lists(frame);
  // The search uses the effect's range as it is configured, whereas ApplyDamage first adjusts it
  // for the source.
  const TargetSearcher::TargetList& found = TargetSearcher::FindTargets(
      frame, center, sourcePlayer, effect.TargetingParams, EntityHandle::None, false, nullptr, EAbilityTargetType::Melee, *lists);
  for (const EntityHandle entity : found) {
    KillEntity(frame, effect, entity);
    SpawnFoundViews(frame, effect.VisualEffects, source, entity);
  }
  SpawnCenterViews(frame, effect.VisualEffects, source, target, center);
}

void KillEntity(Frame& frame, const TargetEffect_Instakill& effect, EntityHandle target) {
  auto& store = frame.Entities();
  const auto flags = static_cast<std::int32_t>(effect.Flags);
  if (const Unit* unit = store.TryGet<Unit>(target);
      unit != nullptr && (static_cast<std::int32_t>(unit->Tags) & static_cast<std::int32_t>(EUnitTags::Boss)) != 0) {
    return;
  }
  // The draw comes before the validity test: both peers draw for a dead target alike.
  if ((flags & static_cast<std::int32_t>(EInstakillTargetEffectFlags::HasChance)) != 0 &&
      MathUtils::GetRandomNumber01(frame) >= effect.Chance) {
    return;
  }
  if (!IsLiveTarget(frame, target)) return;
  const Health* health = store.TryGet<Health>(target);
  // A target already dead is left alone, so its death does not run a second time.
  if (health == nullptr || !health->IsAlive()) return;
  if ((flags & static_cast<std::int32_t>(EInstakillTargetEffectFlags::OmitGoldReward)) != 0) {
    // Cleared before the kill, because a reward paid in the course of the death would otherwise
    // still be the full one.
    if (Unit* unit = store.TryGet<Unit>(target)) unit->GoldReward = 0;
  }
  EntityExtensions::KillOrDestroy(target, frame);
  // The kill may have destroyed the entity outright, so it and its components are tested again
  // before the death is completed at once, without waiting for the animation.
  if ((flags & static_cast<std::int32_t>(EInstakillTargetEffectFlags::DontPlayDeathAnimation)) != 0 &&
      store.Exists(target) && store.Has<Animator>(target) && store.Has<Unit>(target)) {
    combat::OnDeathAnimationCompleted(frame, target);
    // Fetched again because completing the death may have removed the component.
    if (Animator* animator = store.TryGet<Animator>(target)) animator->Disable();
  }
  // Tested once more, as each step above may have ended the entity.
  if (effect.DisappearUnitOnDeath && store.Exists(target)) frame.Signals().DisappearEntity(target, true);
}

void ApplyHeal(Frame& frame, const TargetEffect_Heal& effect, EntityHandle source, EntityHandle target,
               EDamageRangeType rangeType) {
  if (!IsLiveTarget(frame, target)) return;
  Health* health = frame.Entities().TryGet<Health>(target);
  if (health == nullptr) return;
  // PercentageHeal is a percentage of the maximum health, not of what is missing: 10 on a
  // MaxHealth of 200 gives 20, and a roll of 8 makes it 28. Multiplying before the division keeps
  // small shares from being rounded away, at the price of an intermediate value a hundred times
  // the share.
  const FixedPoint share = Hundredth(health->MaxHealth * effect.PercentageHeal);
  const FixedPoint amount = share + MathUtils::GetRandomNumber(frame, effect.MinHeal, effect.MaxHeal);
  health->ApplyHealthData(frame, Record(EHealthAction::Add, rangeType, source, target, amount));
}

void ApplyChangeUnitTag(Frame& frame, const TargetEffect_ChangeUnitTag& effect, EntityHandle target) {
  // The new tags replace the old ones and are not added to them. A unit that loses its Boss tag
  // this way can be killed by KillEntity from then on.
  if (Unit* unit = frame.Entities().TryGet<Unit>(target)) unit->Tags = effect.DesiredTag;
}

void ConfigureDamage(TargetEffect_Damage& effect, const IConfiguration& configuration, std::int32_t level) {
  ReadKey(configuration, "damageType", level, effect.DamageType);
  ReadKey(configuration, "abilityType", level, effect.AbilityType);
  ReadKey(configuration, "minDamage", level, effect.MinDamage);
  ReadKey(configuration, "maxDamage", level, effect.MaxDamage);
  // Read whether or not the effect has an area; ApplyDamage uses it for a search only when
  // IsAreaEffect is set.
  ReadKey(configuration, "areaRange", level, effect.TargetingParams.Range);
  ReadKey(configuration, "chancePercentage", level, effect.CriticalSettings.ChancePercentage);
  ReadKey(configuration, "damagePercentage", level, effect.CriticalSettings.DamagePercentage);
  // The piercing key follows the damage type just read; True damage reads neither.
  if (effect.DamageType == EDamageType::Magic) ReadKey(configuration, "magicPenetration", level, effect.Piercing);
  if (effect.DamageType == EDamageType::Physical) ReadKey(configuration, "armorPiercing", level, effect.Piercing);
  // These two override the values of the single ExtraDamage entries. A configured zero counts as
  // not set in CalculateExtraDamage, so the entries' own values apply again.
  ReadKey(configuration, "extraMovementDamage", level, effect.ExtraMovementDamage);
  ReadKey(configuration, "damageMovementPercentage", level, effect.DamageMovementPercentage);
}

void ConfigureInstakill(TargetEffect_Instakill& effect, const IConfiguration& configuration, std::int32_t level) {
  // Has an effect only when the flags contain HasChance; KillEntity ignores it otherwise.
  ReadKey(configuration, "chance", level, effect.Chance);
  ReadKey(configuration, "areaRange", level, effect.TargetingParams.Range);
}

void ConfigureHeal(TargetEffect_Heal& effect, const IConfiguration& configuration, std::int32_t level) {
  ReadKey(configuration, "minHeal", level, effect.MinHeal);
  ReadKey(configuration, "maxHeal", level, effect.MaxHeal);
  // Given in whole percent, so 10 heals a tenth of the maximum health, while minHeal and maxHeal
  // are absolute amounts.
  ReadKey(configuration, "percentageHeal", level, effect.PercentageHeal);
}

}  // namespace TargetEffects

}  // namespace sim
