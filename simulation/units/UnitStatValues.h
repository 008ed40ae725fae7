/*
 * Gives compile-time access to a unit's stats: the reader names the stat as a template argument
 * and gets the matching field without a run-time switch. FinalValueOf picks the field through
 * StatOfType, and ReadsNegativeAsZero decides during compilation whether a floor at 0 is applied.
 * UnitStats::GetFinalValue uses the same predicate at run time, so both ways of reading agree.
 */
#pragma once

#include "platform/lockstep/FixedPoint.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

// The stats whose negative final value reads as 0.
[[nodiscard]] constexpr bool ReadsNegativeAsZero(EStatType type) {
  // The floor belongs to the read alone: the stored FinalValue keeps its negative value.
  return type == EStatType::MovementSpeed || type == EStatType::MaximumHealth || type == EStatType::Range;
}

// The stat a type names.
template <EStatType Type>
[[nodiscard]] inline const UnitStat& StatOfType(const UnitStats& stats) {
  if constexpr (Type == EStatType::AttackSpeed) return stats.AttackSpeed;
  else if constexpr (Type == EStatType::MovementSpeed) return stats.MovementSpeed;
  else if constexpr (Type == EStatType::MaximumHealth) return stats.MaximumHealth;
  else if constexpr (Type == EStatType::Damage) return stats.Damage;
  else if constexpr (Type == EStatType::Armor) return stats.Armor;
  else if constexpr (Type == EStatType::MagicResistance) return stats.MagicResistance;
  else if constexpr (Type == EStatType::Range) return stats.Range;
  else if constexpr (Type == EStatType::DamageReceived) return stats.DamageReceived;
  else if constexpr (Type == EStatType::SkillSpeed) return stats.SkillSpeed;
  else if constexpr (Type == EStatType::SkillDamage) return stats.SkillDamage;
  else if constexpr (Type == EStatType::RespawnTime) return stats.RespawnTime;
  else if constexpr (Type == EStatType::RangeDamage) return stats.RangeDamage;
  else {
    // The condition depends on Type, so it is checked only when this branch is instantiated; a
    // value with no branch above then fails to compile.
    static_assert(Type == EStatType::MeleeDamage, "not a stat");
    return stats.MeleeDamage;
  }
}

// UnitStats::GetFinalValue(frame, Type) for a stat named where it is read, inline for the readers
// of every tick.
template <EStatType Type>
[[nodiscard]] inline lockstep::FixedPoint FinalValueOf(const UnitStats& stats) {
  const lockstep::FixedPoint value = StatOfType<Type>(stats).FinalValue;
  // A final value of -0.25 reads as 0 for MovementSpeed but stays -0.25 for Armor.
  if constexpr (ReadsNegativeAsZero(Type)) {
    return lockstep::Max(value, lockstep::FixedPoint::Zero());
  } else {
    return value;
  }
}

}  // namespace sim
