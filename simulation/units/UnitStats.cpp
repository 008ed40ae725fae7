/*
 * Keeps a unit's stats up to date as modifiers come and go. AddModifier and RemoveModifier edit a
 * modifier list on the frame heap and then call Recalculate, which rebuilds FinalValue from the
 * base value and the whole list, so no rounding or drift builds up from step to step. Readers use
 * the cached FinalValue and never walk the list. One table, InitialStats, drives both set-up and
 * release, while StatOf maps a run-time type to its field for the other operations.
 */
#include <stdexcept>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/units/UnitStatValues.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// The stat of that kind; null outside 1..13.
template <typename Stats>
auto* StatOf(Stats& stats, EStatType type) {
  // There is no default branch, so a value outside the enumerators falls through to the null
  // return, which callers must handle.
  switch (type) {
    case EStatType::AttackSpeed: return &stats.AttackSpeed;
    case EStatType::MovementSpeed: return &stats.MovementSpeed;
    case EStatType::MaximumHealth: return &stats.MaximumHealth;
    case EStatType::Damage: return &stats.Damage;
    case EStatType::Armor: return &stats.Armor;
    case EStatType::MagicResistance: return &stats.MagicResistance;
    case EStatType::Range: return &stats.Range;
    case EStatType::DamageReceived: return &stats.DamageReceived;
    case EStatType::SkillSpeed: return &stats.SkillSpeed;
    case EStatType::SkillDamage: return &stats.SkillDamage;
    case EStatType::RespawnTime: return &stats.RespawnTime;
    case EStatType::RangeDamage: return &stats.RangeDamage;
    case EStatType::MeleeDamage: return &stats.MeleeDamage;
  }
  // The returns must share one type for auto* to deduce; taking it from a member gives a const
  // pointer for const stats and a mutable one otherwise.
  return static_cast<decltype(&stats.Armor)>(nullptr);
}

// For reads, where an unknown type throws. AddModifier and RemoveModifier check StatOf themselves,
// so there it is logged instead.
const UnitStat& RequireStat(const UnitStats& stats, EStatType type) {
  const UnitStat* stat = StatOf(stats, type);
  if (stat == nullptr) throw std::logic_error("EStatType not implemented");
  return *stat;
}

// The stat's modifier list, allocated when it is absent.
lockstep::FrameList<StatModifier> ModifierList(Frame& frame, UnitStat& stat) {
  lockstep::FrameList<StatModifier> list;
  // A stat that never had a modifier has a handle that doesn't resolve. The new handle must be
  // stored in the stat, or Recalculate would not find the list.
  if (!frame.Heap().TryResolve(stat.StatModifiers, list)) {
    stat.StatModifiers = frame.Heap().AllocateList<StatModifier>(UnitStat::ModifierCapacity);
    list = frame.Heap().ResolveList(stat.StatModifiers);
  }
  return list;
}

// A row of the set-up table; the member pointer lets one loop reach each stat's field.
struct InitialStat {
  UnitStat UnitStats::*Stat;
  FixedPoint Base;
  bool AllowNegatives;
};

constexpr FixedPoint One = FixedPoint::OneValue();

// A stat needs a row here to be initialized and to have its list freed, since both loops run over
// this table. AllowNegatives is about the sum of percentages and is separate from the floor on
// reading: MaximumHealth may go negative here yet reads as 0.
constexpr InitialStat InitialStats[] = {
    {&UnitStats::AttackSpeed, One, true},      {&UnitStats::MovementSpeed, One, false},
    {&UnitStats::MaximumHealth, One, true},    {&UnitStats::Damage, One, false},
    {&UnitStats::Armor, FixedPoint::Zero(), false}, {&UnitStats::MagicResistance, FixedPoint::Zero(), true},
    {&UnitStats::Range, One, false},           {&UnitStats::DamageReceived, One, false},
    {&UnitStats::SkillSpeed, One, true},       {&UnitStats::SkillDamage, One, false},
    {&UnitStats::RespawnTime, One, false},     {&UnitStats::RangeDamage, One, false},
    {&UnitStats::MeleeDamage, One, false},
};

}  // namespace

void RecordMethods<UnitStat>::Initialize(FixedPoint baseValue, bool allowNegatives) {
  UnitStat& self = Self();
  // Only the one bit changes; the other bits of Flags are kept.
  self.Flags = static_cast<std::uint8_t>(allowNegatives ? self.Flags | AllowNegativesFlag : self.Flags & ~AllowNegativesFlag);
  self.BaseValue = baseValue;
  self.FinalValue = baseValue;
}

bool RecordMethods<UnitStat>::AllowsNegatives() const { return (Self().Flags & AllowNegativesFlag) != 0; }

void RecordMethods<UnitStat>::Deinitialize(Frame& frame) {
  UnitStat& self = Self();
  frame.Heap().Free(self.StatModifiers);
  // Clearing the handle makes a later TryResolve or ModifierList see no list instead of the freed
  // one.
  self.StatModifiers = {};
}

// Rebuilds from the base value each time, so the order of the changes doesn't matter and removing
// a modifier needs no inverse step. An absent list counts as no modifiers and gives FinalValue
// equal to BaseValue.
void RecordMethods<UnitStat>::Recalculate(Frame& frame) {
  UnitStat& self = Self();
  FixedPoint percent = One;
  FixedPoint absolute = FixedPoint::Zero();
  lockstep::FrameList<StatModifier> list;
  if (frame.Heap().TryResolve(self.StatModifiers, list)) {
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      const StatModifier modifier = list.Get(i);
      percent += modifier.PercentValue;
      absolute += modifier.AbsoluteValue;
    }
  }
  // Only the percentage part is floored. With base 1 and modifiers summing to -150 %, percent is
  // -0.5: floored it gives a final value of 0, unfloored -0.5. A negative absolute sum can still
  // take the result below 0.
  if (!self.AllowsNegatives()) percent = lockstep::Max(percent, FixedPoint::Zero());
  // Percentages add to the value and don't scale the base: base 1, absolute 0.5 and percentages of
  // +20 % and -10 % give 1 + 0.5 + 1.1 - 1 = 1.6.
  self.FinalValue = self.BaseValue + absolute + percent - One;
}

void RecordMethods<UnitStats>::Initialize(Frame& frame) {
  UnitStats& self = Self();
  for (const InitialStat& initial : InitialStats) {
    UnitStat& stat = self.*initial.Stat;
    stat.Initialize(initial.Base, initial.AllowNegatives);
    // Initialize keeps a list that is already present, so this step brings its modifiers back into
    // FinalValue.
    stat.Recalculate(frame);
  }
}

void RecordMethods<UnitStats>::Deinitialize(Frame& frame) {
  UnitStats& self = Self();
  for (const InitialStat& initial : InitialStats) (self.*initial.Stat).Deinitialize(frame);
}

UnitStat RecordMethods<UnitStats>::GetUnitStat(EStatType type) const { return RequireStat(Self(), type); }

FixedPoint RecordMethods<UnitStats>::GetFinalValue(Frame&, EStatType type) const {
  const FixedPoint value = RequireStat(Self(), type).FinalValue;
  return ReadsNegativeAsZero(type) ? lockstep::Max(value, FixedPoint::Zero()) : value;
}

// Uses the stored final values directly; the stats read here are not among those floored at 0.
// With Damage 1.5 and SkillDamage 1.2 an ability gets 1.8, whatever its range type.
FixedPoint RecordMethods<UnitStats>::GetFinalDamageMultiplier(Frame&, EDamageRangeType rangeType,
                                                             EAbilityType abilityType) const {
  const UnitStats& self = Self();
  const FixedPoint damage = self.Damage.FinalValue;
  if (abilityType != EAbilityType::BasicAttack) return damage * self.SkillDamage.FinalValue;
  switch (rangeType) {
    case EDamageRangeType::Melee: return damage * self.MeleeDamage.FinalValue;
    case EDamageRangeType::Range: return damage * self.RangeDamage.FinalValue;
    default: return damage;
  }
}

void RecordMethods<UnitStats>::AddModifier(Frame& frame, EStatType type, EntityHandle owner, FixedPoint absoluteValue,
                                           FixedPoint percentValue) {
  AddModifier(frame, type, owner, absoluteValue, percentValue, owner == EntityHandle::None);
}

void RecordMethods<UnitStats>::AddModifier(Frame& frame, EStatType type, EntityHandle owner, FixedPoint absoluteValue,
                                           FixedPoint percentValue, bool isBaseModifier) {
  UnitStat* stat = StatOf(Self(), type);
  if (stat == nullptr) {
    lockstep::Log::Error("Unknown StatType");
    return;
  }
  // Stored as a fraction: 20 becomes 0.2, the form Recalculate adds up.
  const FixedPoint percent = percentValue / FixedPoint::FromInt(100);
  auto list = ModifierList(frame, *stat);
  // Ownerless modifiers skip this search, which is why they pile up instead of replacing one
  // another.
  if (owner != EntityHandle::None) {
    for (std::int32_t i = 0; i < list.Count(); ++i) {
      StatModifier modifier = list.Get(i);
      if (modifier.Owner != owner) continue;
      // Unchanged values skip the write and the recalculation. The entry's IsBaseModifier keeps
      // its first setting even if this call passes another.
      if (modifier.AbsoluteValue != absoluteValue || modifier.PercentValue != percent) {
        modifier.AbsoluteValue = absoluteValue;
        modifier.PercentValue = percent;
        list.Set(i, modifier);
        stat->Recalculate(frame);
      }
      return;
    }
  }
  StatModifier modifier{};
  modifier.IsBaseModifier = isBaseModifier;
  modifier.Owner = owner;
  modifier.AbsoluteValue = absoluteValue;
  modifier.PercentValue = percent;
  list.Add(modifier);
  stat->Recalculate(frame);
  // Raised after the recalculation, so handlers already see the new FinalValue. The pointer is to
  // a local copy and must not be kept past the call.
  frame.Signals().StatsModifierAdded(owner, type, &modifier);
}

// With an owner of none this takes away the first ownerless modifier, one per call. An owner
// without a modifier on this stat changes nothing and raises no signal.
void RecordMethods<UnitStats>::RemoveModifier(Frame& frame, EStatType type, EntityHandle owner) {
  UnitStat* stat = StatOf(Self(), type);
  if (stat == nullptr) {
    lockstep::Log::Error("Unknown StatType");
    return;
  }
  lockstep::FrameList<StatModifier> list;
  if (!frame.Heap().TryResolve(stat->StatModifiers, list)) return;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    StatModifier modifier = list.Get(i);
    if (modifier.Owner != owner) continue;
    // At this point the list and FinalValue still include the modifier.
    frame.Signals().StatsModifierRemoved(owner, type, &modifier);
    const std::int32_t last = list.Count() - 1;
    // Filling the gap from the end avoids shifting but loses the order: removing A from [A, B, C]
    // leaves [C, B].
    if (i != last) list.Set(i, list.Get(last));
    list.RemoveAt(last);
    stat->Recalculate(frame);
    return;
  }
}

void RecordMethods<UnitStats>::CopyBaseModifiersToTarget(Frame& frame, EStatType type, UnitStats& target) {
  const UnitStat* stat = StatOf(Self(), type);
  if (stat == nullptr) return;
  lockstep::FrameList<StatModifier> list;
  if (!frame.Heap().TryResolve(stat->StatModifiers, list)) return;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const StatModifier modifier = list.Get(i);
    // Skips modifiers that have an owner and aren't marked as base.
    if (modifier.Owner != EntityHandle::None && !modifier.IsBaseModifier) continue;
    // AddModifier expects percent and divides by 100, so the stored fraction is scaled up first:
    // 0.2 goes in as 20. With no owner each copy is appended and raises StatsModifierAdded.
    target.AddModifier(frame, type, EntityHandle::None, modifier.AbsoluteValue,
                       modifier.PercentValue * FixedPoint::FromInt(100));
  }
}

}  // namespace sim
