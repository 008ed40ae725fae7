#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

class Frame;

// The creep level multipliers: read from a configuration asset, applied as stat modifiers.
namespace CreepLevelMultipliersExtensions {

// "health", "damage", "extraArmor", "armorPercentage", "extraMagicResistance" and
// "magicResistancePercentage" at level creepLevel; a missing key leaves its field. An empty
// reference leaves the record unchanged.
[[nodiscard]] CreepLevelMultipliers SetMultipliersByCreepLevel(CreepLevelMultipliers multipliers, const Frame& frame,
                                                               std::int32_t creepLevel,
                                                               AssetRefConfigurationSettings configuration);
// The average card level rounded to a multiple of "step" picks the level of "health" and "damage".
[[nodiscard]] CreepLevelMultipliers SetMultipliersByAverageCardLevel(CreepLevelMultipliers multipliers, const Frame& frame,
                                                                     lockstep::FixedPoint averageCardLevel,
                                                                     AssetRefConfigurationSettings configuration);
// Maximum health and damage modifiers of (multiplier × 100 − 100) percent, when the entity has UnitStats.
// A modifier whose values are both zero changes nothing and is not added (here and below).
void ApplyMultipliers(const CreepLevelMultipliers& multipliers, Frame& frame, lockstep::EntityHandle entity);
// Armour and magic-resistance modifiers, when the entity has UnitStats.
void ApplyOnlyArmorMultipliers(const CreepLevelMultipliers& multipliers, Frame& frame, lockstep::EntityHandle entity);

}  // namespace CreepLevelMultipliersExtensions

}  // namespace sim
