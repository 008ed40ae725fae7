/*
 * Turns a unit's armour or magic resistance into a damage factor. Initialize and Configure fill
 * the base percentages, GetResistanceValue adds the matching stat and clamps the sum, and
 * GetResistanceMultiplier takes off piercing and converts the percentage into the factor.
 */
#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

void RecordMethods<Resistances>::Initialize(const UnitSettings& settings) {
  Self().PhysicalArmor = settings.Health.PhysicalArmor;
  Self().MagicResistance = settings.Health.MagicResistance;
}

void RecordMethods<Resistances>::Configure(Frame&, EntityHandle, const IConfiguration& configuration,
                                           std::int32_t level) {
  FixedPoint value;
  if (configuration.TryGetValue("armor", level, value)) Self().PhysicalArmor = value;
  if (configuration.TryGetValue("magicResistance", level, value)) Self().MagicResistance = value;
}

FixedPoint RecordMethods<Resistances>::GetResistanceValue(Frame& frame, EDamageType damageType,
                                                          EntityHandle entity) const {
  FixedPoint resistance = FixedPoint::Zero();
  if (damageType == EDamageType::Physical) resistance = Self().PhysicalArmor;
  if (damageType == EDamageType::Magic) resistance = Self().MagicResistance;
  if (const auto* stats = frame.Entities().TryGet<UnitStats>(entity)) {
    // The stat is a fraction while the record holds percent: a base of 20 and a stat of 0.15 give
    // 35.
    if (damageType == EDamageType::Physical) resistance += stats->GetFinalValue(frame, EStatType::Armor) * 100;
    if (damageType == EDamageType::Magic) resistance += stats->GetFinalValue(frame, EStatType::MagicResistance) * 100;
  }
  // Clamping after the sum lets a negative stat eat into the base value without taking the result
  // below 0.
  return lockstep::Min(lockstep::Max(resistance, FixedPoint::Zero()), Constants::MaxResistanceValue);
}

FixedPoint RecordMethods<Resistances>::GetResistanceMultiplier(Frame& frame, EntityHandle entity,
                                                               EDamageType damageType, FixedPoint piercing) const {
  const FixedPoint resistance = GetResistanceValue(frame, damageType, entity);
  // Piercing comes off the clamped value, so resistance above the maximum is no reserve against
  // it. A resistance of 35 with piercing 10 leaves 25 and a factor of 0.75; piercing 50 stops at 0
  // and gives a factor of 1.
  const FixedPoint effective =
      damageType == EDamageType::True ? resistance : lockstep::Max(FixedPoint::Zero(), resistance - piercing);
  return FixedPoint::OneValue() - effective / FixedPoint::FromInt(100);
}

}  // namespace sim
