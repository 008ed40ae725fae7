#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct UnitStat;
struct UnitStats;
enum class EStatType : std::uint8_t;
enum class EDamageRangeType : std::int32_t;
enum class EAbilityType : std::int32_t;

// One stat: a base value, the modifiers applied to it and the final value they give.
template <>
struct RecordMethods<UnitStat> : RecordSelf<UnitStat> {
  // Most stats never get a modifier: the list is allocated when the first one comes.
  static constexpr std::int32_t ModifierCapacity = 0;
  // The bit of Flags set when the percentages' sum may go below 0.
  static constexpr std::uint8_t AllowNegativesFlag = 1;

  // Sets the base and final values and whether negative percentages stay; keeps the modifier list.
  void Initialize(lockstep::FixedPoint baseValue, bool allowNegatives);
  [[nodiscard]] bool AllowsNegatives() const;
  // Frees the modifier list, when present, and zeroes its handle.
  void Deinitialize(Frame& frame);
  // FinalValue = BaseValue + sum(absolute) + P - 1, with P = 1 + sum(percent), P floored at 0
  // unless AllowsNegatives().
  void Recalculate(Frame& frame);
};

// The thirteen stats of a unit that buffs, perks and difficulty change at run time. Handlers of
// StatsModifierAdded and StatsModifierRemoved must not add or remove UnitStats components: the
// raiser goes on with its own component after the signal.
template <>
struct RecordMethods<UnitStats> : RecordSelf<UnitStats> {
  // Sets every stat to its initial value; the modifier lists come with the first modifiers.
  void Initialize(Frame& frame);
  void Deinitialize(Frame& frame);

  // A copy of the stat. Throws std::logic_error("EStatType not implemented") outside 1..13.
  [[nodiscard]] UnitStat GetUnitStat(EStatType type) const;
  // The final value; for MovementSpeed, MaximumHealth and Range a negative value reads as 0.
  // Throws like GetUnitStat.
  [[nodiscard]] lockstep::FixedPoint GetFinalValue(Frame& frame, EStatType type) const;
  // Damage × SkillDamage for abilities other than basic attacks; for a basic attack Damage ×
  // MeleeDamage (melee), × RangeDamage (ranged) or Damage alone (no range type).
  [[nodiscard]] lockstep::FixedPoint GetFinalDamageMultiplier(Frame& frame, EDamageRangeType rangeType,
                                                              EAbilityType abilityType) const;

  // A base modifier exactly when the owner is none.
  void AddModifier(Frame& frame, EStatType type, lockstep::EntityHandle owner, lockstep::FixedPoint absoluteValue,
                   lockstep::FixedPoint percentValue);
  // percentValue is in percent (20 for +20 %). An owner holds at most one modifier per stat: adding
  // again overwrites its values without a signal. Ownerless modifiers always accumulate. A new
  // modifier raises StatsModifierAdded. An unknown type logs "Unknown StatType" and changes nothing.
  void AddModifier(Frame& frame, EStatType type, lockstep::EntityHandle owner, lockstep::FixedPoint absoluteValue,
                   lockstep::FixedPoint percentValue, bool isBaseModifier);
  // Removes the owner's first modifier on that stat (the last one takes its place), raising
  // StatsModifierRemoved before it goes. An unknown type logs "Unknown StatType".
  void RemoveModifier(Frame& frame, EStatType type, lockstep::EntityHandle owner);
  // Adds this stat's ownerless and base modifiers to target as ownerless base modifiers.
  void CopyBaseModifiersToTarget(Frame& frame, EStatType type, UnitStats& target);
};

}  // namespace sim
