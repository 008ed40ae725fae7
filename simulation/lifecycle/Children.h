#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {
class Frame;
struct UpgradeUnitSettings;
}

namespace sim::lifecycle {

// The parent takes the main range of its unit children (the first listed one last); a moving
// parent gives its facing to every child but a unit running a behaviour.
void Update(Frame& frame, const Children& children, lockstep::EntityHandle parent);
// An upgrade that lists children replaces the unit's non-dynamic children with them.
void OnUnitUpgrade(Frame& frame, lockstep::EntityHandle entity, const UpgradeUnitSettings& upgradeSettings);
// A tower skill bought (not merely asked for) adds the skill's children; the others stay.
void OnTowerSkillPurchased(Frame& frame, lockstep::EntityHandle tower, std::int32_t skillIndex);

}  // namespace sim::lifecycle
