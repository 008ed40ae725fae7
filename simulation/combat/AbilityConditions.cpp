/*
 * Sets up, configures and tests the extra conditions that can hold back an ability's start,
 * switching on the tag of each condition record. The records are changed in place: Configure
 * writes levelled values into them, and a check may advance a sampler or overwrite a search range,
 * so the caller has to keep the record for those changes to last. The Check that takes an ability
 * handles the kinds that touch the ability's counters or belong to it, and passes the rest to the
 * Check without one. A Chance condition gets its sampler ready in Configure, which therefore has
 * to run before the first Check.
 */
#include "platform/lockstep/Log.h"
#include "simulation/combat/Abilities.h"
#include "simulation/combat/AbilityLocks.h"
#include "simulation/combat/SpawnCountCondition.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/targeting/ModifierQueries.h"
#include "simulation/targeting/FollowPathMethods.h"
#include "simulation/targeting/TargetConditionMethods.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/combat/WaveReads.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

namespace {

// Reads into a local first, so a key that is absent for this level leaves the field at its earlier
// value instead of zeroing it.
template <typename T>
void Read(const IConfiguration& configuration, std::string_view key, std::int32_t level, T& field) {
  T value{};
  if (configuration.TryGetValue(key, level, value)) field = value;
}

// Looks at damage still waiting in the Health's pending list. None as the wanted type matches any
// entry, but an empty list still gives false because the loop never runs.
bool DamageQueued(Frame& frame, EntityHandle entity, EDamageRangeType wanted) {
  const Health* health = frame.Entities().TryGet<Health>(entity);
  lockstep::FrameList<HealthData> queue;
  if (health == nullptr || !frame.Heap().TryResolve(health->PendingDamages, queue)) return false;
  for (std::int32_t i = 0; i < queue.Count(); ++i) {
    if (wanted == EDamageRangeType::None || queue.Get(i).RangeType == wanted) return true;
  }
  return false;
}

// Searches around the entity's own position and compares the number found with the condition's
// minimum. An entity without a transform fails, while one without an Owner searches with a default
// PlayerIndex.
bool HasTargets(Frame& frame, EntityHandle entity, AbilityCondition_HasTargets& condition) {
  auto& store = frame.Entities();
  const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
  if (transform == nullptr) return false;
  const lockstep::FixedVector2 center{transform->Position.X, transform->Position.Y};
  if (condition.GetRangeFromAbility) {
    const Unit* unit = store.TryGet<Unit>(entity);
    lockstep::FrameList<UnitBehavior> behaviours;
    // A reference outside the list, or to a behaviour that is not an ability, keeps the range.
    if (unit != nullptr && frame.Heap().TryResolve(unit->Behaviors, behaviours) && condition.TargetEffectReference >= 0 &&
        condition.TargetEffectReference < behaviours.Count()) {
      const UnitBehavior referenced = behaviours[condition.TargetEffectReference];
      // This overwrites the condition's own range, so a range set by Configure gives way to the
      // referenced ability's current one on each check.
      if (const auto* ability = referenced.TryAbility()) condition.targetSettings.Range = ability->TargetingParams.Range;
    }
  }
  const TargetSearcher::LentLists lists(frame);
  const PlayerIndex owner = store.Has<Owner>(entity) ? store.Get<Owner>(entity).Player : PlayerIndex{};
  const auto& found = TargetSearcher::FindTargets(frame, center, owner, condition.targetSettings, entity, false, nullptr,
                                                  EAbilityTargetType::Melee, *lists);
  const auto count = static_cast<std::int32_t>(found.size());
  // MinTargetCount counts only when the flag is set: with a minimum of 3, two targets fail.
  // Without the flag a single target is enough, whatever MinTargetCount holds.
  if (HasFlag(condition.targetSettings.Flags, ETargetingFlags::HasMinTargetCount)) {
    return count >= condition.targetSettings.MinTargetCount;
  }
  return count > 0;
}

// A missing unit or an unknown behaviour name fails before Invert is applied, so an inverted
// condition passes only for a behaviour that exists and is locked.
bool UnlockedSkill(Frame& frame, EntityHandle entity, const AbilityCondition_UnlockedSkill& condition) {
  const Unit* unit = frame.Entities().TryGet<Unit>(entity);
  if (unit == nullptr) return false;
  const std::int32_t index = unit->GetBehaviorByName(frame, condition.Name);
  if (index < 0) return false;
  const bool unlocked = !frame.Heap().ResolveList(unit->Behaviors)[index].IsLocked();
  return unlocked != static_cast<bool>(condition.Invert);
}

}  // namespace

void AbilityConditions::Initialize(Frame& frame, EntityHandle entity, AbilityCondition& condition) {
  if (condition.Field() == AbilityCondition::SPAWNCOUNT) SpawnCountCondition::Initialize(frame, entity);
}

void AbilityConditions::Configure(Frame& frame, EntityHandle entity, AbilityCondition& condition,
                                  const IConfiguration& configuration, std::int32_t level) {
  switch (condition.Field()) {
    case AbilityCondition::SPAWNCOUNT:
      SpawnCountCondition::Configure(frame, entity, *condition.SpawnCount(), configuration, level);
      return;
    case AbilityCondition::CHANCE: {
      auto& m = *condition.Chance();
      // Tested before the new chance is read, so the sampler is initialised only while the stored
      // chance is still zero. A later Configure, such as for another level, skips this and only
      // hands the sampler the new chance.
      if (m.Chance == FixedPoint::Zero()) ChanceSampler::Initialize(m.Sampler);
      Read(configuration, "chance", level, m.Chance);
      ChanceSampler::Configure(m.Sampler, m.Chance);
      return;
    }
    case AbilityCondition::BELOWHEALTH: Read(configuration, "healthThreshold", level, condition.BelowHealth()->HealthThreshold); return;
    case AbilityCondition::SUBUNITCOUNT: Read(configuration, "Amount", level, condition.SubUnitCount()->MaxSubUnitSpawned); return;
    case AbilityCondition::HASTARGETS: {
      auto& m = *condition.HasTargets();
      Read(configuration, "range", level, m.targetSettings.Range);
      FixedPoint minTargets{};
      if (configuration.TryGetValue("minTargets", level, minTargets)) {
        // The value is floored and cut to its low eight bits to fit the field: 2.9 becomes 2. The
        // HasMinTargetCount flag is not touched here, so the number matters only if the flag is
        // already set.
        m.targetSettings.MinTargetCount = static_cast<std::uint8_t>(minTargets.FloorToInt() & 0xFF);
      }
      return;
    }
    case AbilityCondition::BELOWGLOBALPERFORM:
      Read(configuration, "maxPerformCount", level, condition.BelowGlobalPerform()->MaxPerformCount);
      return;
    case AbilityCondition::SAFEDISTANCETOEXIT:
      Read(configuration, "safeDistanceToExit", level, condition.SafeDistanceToExit()->Distance);
      return;
    // These kinds take nothing from the configuration; they are listed so that they don't reach
    // the error log below.
    case AbilityCondition::ONDAMAGERECEIVED:
    case AbilityCondition::HASMODIFIER:
    case AbilityCondition::MOVEMENTSPACE:
    case AbilityCondition::ISBLOCKED:
    case AbilityCondition::UNLOCKEDSKILL:
    case AbilityCondition::CANSPAWNNEWCREEPS: return;
    default: lockstep::Log::Error("Method not implemented"); return;
  }
}

bool AbilityConditions::Check(Frame& frame, EntityHandle entity, AbilityCondition& condition, UnitBehavior_Ability& ability) {
  switch (condition.Field()) {
    case AbilityCondition::CHANCE: {
      auto& m = *condition.Chance();
      const bool success = ChanceSampler::Sample(frame, m.Sampler);
      // A failed roll restarts the cooldown and drops the cast request, so the ability waits
      // before it rolls again. With DontResetCooldown both stay as they were.
      if (!success && !m.DontResetCooldown) {
        Abilities::ResetCooldown(ability);
        ability.CastRequested = false;
      }
      return success;
    }
    case AbilityCondition::SPAWNCOUNT: return SpawnCountCondition::Check(frame, entity, *condition.SpawnCount(), ability);
    case AbilityCondition::BELOWGLOBALPERFORM:
      // The limit itself still passes: with a maximum of 3, a count of 3 is accepted and 4 is
      // refused.
      return FixedPoint::FromInt(ability.GlobalPerformCount) <= condition.BelowGlobalPerform()->MaxPerformCount;
    case AbilityCondition::CANSPAWNNEWCREEPS: return CanSpawnNewCreeps(frame);
    default: return Check(frame, entity, condition);
  }
}

bool AbilityConditions::Check(Frame& frame, EntityHandle entity, AbilityCondition& condition) {
  auto& store = frame.Entities();
  switch (condition.Field()) {
    case AbilityCondition::BELOWHEALTH: {
      const Health* health = store.TryGet<Health>(entity);
      // The health fraction is scaled to percent to match the threshold: 0.25 becomes 25 and
      // passes a threshold of 30, while exactly 30 fails.
      return health != nullptr &&
             health->GetCurrentHealthPercentage() * FixedPoint::FromInt(100) < condition.BelowHealth()->HealthThreshold;
    }
    case AbilityCondition::ONDAMAGERECEIVED:
      return DamageQueued(frame, entity, condition.OnDamageReceived()->rangeCondition);
    case AbilityCondition::SUBUNITCOUNT: {
      const SubUnit* subUnit = store.TryGet<SubUnit>(entity);
      if (subUnit == nullptr) return false;
      lockstep::FrameList<SubUnitUnit> list;
      // A list that can't be resolved counts as no subunits, so it passes for any maximum above
      // zero; an entity without the SubUnit component has already failed.
      const std::int32_t count = frame.Heap().TryResolve(subUnit->subunitsList, list) ? list.Count() : 0;
      return FixedPoint::FromInt(count) < condition.SubUnitCount()->MaxSubUnitSpawned;
    }
    case AbilityCondition::HASMODIFIER:
      // No Modifiers component means the modifier is absent, so the answer is Invert itself, the
      // same as the comparison below gives for a modifier not found.
      if (!store.Has<Modifiers>(entity)) return condition.HasModifier()->Invert;
      return ModifierQueries::HasModifier(frame, entity, condition.HasModifier()->Id) !=
             static_cast<bool>(condition.HasModifier()->Invert);
    case AbilityCondition::HASTARGETS: return HasTargets(frame, entity, *condition.HasTargets());
    case AbilityCondition::MOVEMENTSPACE: {
      const Unit* unit = store.TryGet<Unit>(entity);
      return unit != nullptr && unit->MovementSpace == condition.MovementSpace()->movementSpace;
    }
    case AbilityCondition::ISBLOCKED: {
      const Block* block = store.TryGet<Block>(entity);
      // Unlike the modifier test, a missing component fails here even when Invert is set.
      if (block == nullptr) return false;
      const auto& m = *condition.IsBlocked();
      const bool engaged = m.IgnoreWaitingForBlocker ? block->WasSpotted()
                                                     : block->IsBlocked() || block->IsBlocking() || block->IsMovingToBlock();
      return engaged != static_cast<bool>(m.Invert);
    }
    case AbilityCondition::SAFEDISTANCETOEXIT: {
      const FollowPath* path = store.TryGet<FollowPath>(entity);
      // An entity that follows no path has no exit to be near, so it passes. Otherwise the
      // remaining distance must be strictly greater: with Distance 5, exactly 5 left fails.
      return path == nullptr || condition.SafeDistanceToExit()->Distance < path->GetDistanceToExit(frame, entity);
    }
    case AbilityCondition::UNLOCKEDSKILL: return UnlockedSkill(frame, entity, *condition.UnlockedSkill());
    // Chance, SpawnCount, BelowGlobalPerform and CanSpawnNewCreeps, as well as unknown tags.
    default: lockstep::Log::Error("Method not implemented"); return false;
  }
}

}  // namespace sim
