/*
 * Fills a record of creep multipliers from a configuration tree and turns it into stat modifiers
 * on an entity. The Set functions take the record by value and return the changed copy, so an
 * entity is not affected until an Apply function gets that record. Health and damage are factors,
 * neutral at 1; the armour and magic-resistance fields are amounts, neutral at 0. The two Apply
 * functions cover different stats, so a caller that wants both sets must call both.
 */
#include "simulation/units/CreepLevelMultipliers.h"

#include <algorithm>

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/ConfigurationSettings.h"

namespace sim::CreepLevelMultipliersExtensions {

namespace {

const ConfigurationValue* TreeOf(const Frame& frame, AssetRefConfigurationSettings configuration) {
  if (!configuration.IsValid()) return nullptr;
  const auto* settings = frame.Assets().Get<ConfigurationSettings>(configuration);
  return settings != nullptr ? &settings->Value : nullptr;
}

void ReadInto(const ConfigurationValue& tree, const char* key, std::int32_t level, lockstep::FixedPoint& field) {
  // Reads into a local because a failed look-up zeroes its out value, which would wipe the field's
  // present content.
  lockstep::FixedPoint value;
  if (tree.TryGetValue(key, level, value)) field = value;
}

// An ownerless modifier of the stat, unless both values are zero: such a modifier leaves the final
// value as it is, and most creeps play at neutral multipliers, so their stats keep no list.
void AddUnlessNeutral(Frame& frame, lockstep::EntityHandle entity, EStatType type, lockstep::FixedPoint absolute,
                      lockstep::FixedPoint percent) {
  if (absolute == lockstep::FixedPoint::Zero() && percent == lockstep::FixedPoint::Zero()) return;
  // Get is reached after the Apply functions have checked that the entity has UnitStats.
  frame.Entities().Get<UnitStats>(entity).AddModifier(frame, type, lockstep::EntityHandle::None, absolute, percent);
}

}  // namespace

CreepLevelMultipliers SetMultipliersByCreepLevel(CreepLevelMultipliers multipliers, const Frame& frame,
                                                 std::int32_t creepLevel, AssetRefConfigurationSettings configuration) {
  const ConfigurationValue* tree = TreeOf(frame, configuration);
  if (tree == nullptr) return multipliers;
  // Each array is clamped by its own length: with 10 health and 5 damage entries, level 8 reads
  // the eighth health entry and the last damage entry.
  ReadInto(*tree, "health", creepLevel, multipliers.healthMultiplier);
  ReadInto(*tree, "damage", creepLevel, multipliers.damageMultiplier);
  ReadInto(*tree, "extraArmor", creepLevel, multipliers.extraArmor);
  ReadInto(*tree, "armorPercentage", creepLevel, multipliers.armorPercentage);
  ReadInto(*tree, "extraMagicResistance", creepLevel, multipliers.extraMagicResistance);
  ReadInto(*tree, "magicResistancePercentage", creepLevel, multipliers.magicResistancePercentage);
  return multipliers;
}

CreepLevelMultipliers SetMultipliersByAverageCardLevel(CreepLevelMultipliers multipliers, const Frame& frame,
                                                       lockstep::FixedPoint averageCardLevel,
                                                       AssetRefConfigurationSettings configuration) {
  const ConfigurationValue* tree = TreeOf(frame, configuration);
  if (tree == nullptr) return multipliers;
  // Without a "step" key the average is rounded to whole levels.
  lockstep::FixedPoint step = lockstep::FixedPoint::OneValue();
  ReadInto(*tree, "step", 1, step);
  // Quotients by a raw 0 count as 0, so a step of 0 gives index 0.
  const lockstep::FixedPoint inverse = lockstep::FixedPoint::OneValue() / step;
  // Rounds to a multiple of the step by counting in steps. With step 0.5 and average 3.3, the
  // inverse is 2, 6.6 rounds to 7, and 7 / 2 gives level 3.5.
  const lockstep::FixedPoint rounded = lockstep::FixedPoint::FromInt((inverse * averageCardLevel).RoundToInt());
  const lockstep::FixedPoint level = rounded / inverse;
  // Counts the steps above level 1: (3.5 - 1) / 0.5 gives index 5. An average below 1 would give a
  // negative index, so it is held at 0.
  const std::int32_t index =
      std::max<std::int32_t>(0, static_cast<std::int32_t>(((level - lockstep::FixedPoint::OneValue()) / step).RoundToInt()));
  multipliers.multiplierIndex = index;
  // The index starts at 0 and look-up levels start at 1, so adding 1 makes index 5 read array
  // element 5. The armour fields are not touched by this form.
  ReadInto(*tree, "health", index + 1, multipliers.healthMultiplier);
  ReadInto(*tree, "damage", index + 1, multipliers.damageMultiplier);
  return multipliers;
}

void ApplyMultipliers(const CreepLevelMultipliers& multipliers, Frame& frame, lockstep::EntityHandle entity) {
  if (!frame.Entities().Has<UnitStats>(entity)) return;
  const auto hundred = lockstep::FixedPoint::FromInt(100);
  // Turns a factor into a percentage change: 1.25 gives 25, 0.75 gives -25, and 1 gives 0, which
  // adds no modifier.
  AddUnlessNeutral(frame, entity, EStatType::MaximumHealth, lockstep::FixedPoint::Zero(),
                   multipliers.healthMultiplier * hundred - hundred);
  AddUnlessNeutral(frame, entity, EStatType::Damage, lockstep::FixedPoint::Zero(),
                   multipliers.damageMultiplier * hundred - hundred);
}

void ApplyOnlyArmorMultipliers(const CreepLevelMultipliers& multipliers, Frame& frame, lockstep::EntityHandle entity) {
  if (!frame.Entities().Has<UnitStats>(entity)) return;
  // Both amounts are passed on as stored, without the conversion from a factor that health and
  // damage need.
  AddUnlessNeutral(frame, entity, EStatType::Armor, multipliers.extraArmor, multipliers.armorPercentage);
  AddUnlessNeutral(frame, entity, EStatType::MagicResistance, multipliers.extraMagicResistance,
                   multipliers.magicResistancePercentage);
}

}  // namespace sim::CreepLevelMultipliersExtensions
