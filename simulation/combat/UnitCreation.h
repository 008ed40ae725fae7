#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {
class Frame;
class UnitSettings;
}

namespace sim::combat {

// A unit for an effect or a buff: the entity made from the settings' prefab at the position, then
// set up by the unit's life (the InitializeUnit signal) as CreateUnit does. A level or upgrade
// level of 0 counts as 1.
lockstep::EntityHandle CreateUnit(Frame& frame, lockstep::PlayerIndex owner, lockstep::FixedVector3 position,
                                  const UnitSettings& settings, std::uint8_t level, lockstep::EntityHandle source,
                                  std::uint8_t upgradeLevel, ESpawnerType spawnerType);

}  // namespace sim::combat
