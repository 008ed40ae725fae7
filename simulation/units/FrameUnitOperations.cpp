/*
 * Creates squads and scene spawners from their prototypes and raises a unit's upgrade level. The
 * factories create the entity at its position first and then fill in its components. The upgrade
 * writes the unit before it signals, so handlers read the new level.
 */
#include "simulation/units/FrameUnitOperations.h"

#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim::units {

lockstep::EntityHandle CreateSquad(Frame& frame, lockstep::PlayerIndex player, lockstep::FixedVector3 position) {
  const lockstep::EntityHandle entity = definitions::CreateEntity(frame, definitions::SquadPrefab(frame), position);
  auto& store = frame.Entities();
  store.AddOrGet<Owner>(entity).Player = player;
  // The post is planar: Z stays only in the position the entity was created with.
  store.AddOrGet<Squad>(entity).IdlePosition = {position.X, position.Y};
  return entity;
}

lockstep::EntityHandle CreateSpawnInScene(Frame& frame, lockstep::PlayerIndex, lockstep::FixedVector3 position,
                                          lockstep::AssetId unitSettingsId) {
  const lockstep::EntityHandle entity = definitions::CreateEntity(frame, definitions::GenericSpawnInScene(frame), position);
  // Written only if the prototype brings a SpawnInScene; none is added here.
  if (auto* spawn = frame.Entities().TryGet<SpawnInScene>(entity)) spawn->Settings.Id = unitSettingsId;
  return entity;
}

void UpgradeTower(Frame& frame, lockstep::EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) {
  auto* unit = frame.Entities().TryGet<Unit>(entity);
  if (unit == nullptr) return;
  // The sum is an int and is cut back to 8 bits, so 255 would become 0.
  unit->UpgradeLevel = static_cast<std::uint8_t>(unit->UpgradeLevel + 1);
  frame.Signals().OnUnitUpgrade(entity, upgradeSettings);
}

}  // namespace sim::units
