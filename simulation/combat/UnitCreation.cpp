/*
 * Makes a unit in two steps: the settings' prefab becomes an entity at the position, then the
 * InitializeUnit signal sets up its owner, kind and levels.
 */
#include "simulation/combat/UnitCreation.h"

#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/units/GeneratedAssets.h"

namespace sim::combat {

lockstep::EntityHandle CreateUnit(Frame& frame, lockstep::PlayerIndex owner, lockstep::FixedVector3 position,
                                  const UnitSettings& settings, std::uint8_t level, lockstep::EntityHandle source,
                                  std::uint8_t upgradeLevel, ESpawnerType spawnerType) {
  const lockstep::EntityHandle entity = definitions::CreateEntity(frame, settings.Prefab, position);
  // The signal takes the entity's handle, so the entity must exist first.
  frame.Signals().InitializeUnit(entity, owner, settings.Id, level, source, upgradeLevel, spawnerType);
  return entity;
}

}  // namespace sim::combat
