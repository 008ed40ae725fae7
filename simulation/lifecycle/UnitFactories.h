#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

class Frame;
class UnitSettings;
struct ChildrenSettings;

// A unit from its settings' prefab at the position, initialised, with its children created
// (and signalled) before its own OnUnitCreated; then OnUnitUpgrade above upgrade level 1 and
// OnHeroSpawned for a hero. A level or upgrade level of 0 counts as 1.
lockstep::EntityHandle CreateUnit(Frame& frame, lockstep::PlayerIndex playerRef, lockstep::FixedVector3 position,
                                  const UnitSettings& settings, std::uint8_t level, lockstep::EntityHandle source,
                                  std::uint8_t upgradeLevel, ESpawnerType spawnerType);
// CreateUnit's work after it made the entity from the settings' prefab.
void InitializeUnit(Frame& frame, lockstep::EntityHandle entity, lockstep::PlayerIndex playerRef, const UnitSettings& settings,
                    std::uint8_t level, lockstep::EntityHandle source, std::uint8_t upgradeLevel, ESpawnerType spawnerType);
// The child units of a unit, at the parent's position, each attached with its entry's point.
void CreateChildren(Frame& frame, lockstep::EntityHandle entity, const std::vector<ChildrenSettings>& childrenSettings,
                    lockstep::PlayerIndex playerRef, std::uint8_t level, std::uint8_t upgradeLevel);

}  // namespace sim
