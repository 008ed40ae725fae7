#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/units/GeneratedRecords.h"

// The frame's factories and operations of the units' components.
namespace sim {

lockstep::EntityHandle Frame::CreateSquad(lockstep::PlayerIndex playerRef, lockstep::FixedVector3 position) {
  const lockstep::EntityHandle entity = CreateEntity(SquadPrefab(), position);
  entities_.AddOrGet<Owner>(entity).Player = playerRef;
  entities_.AddOrGet<Squad>(entity).IdlePosition = {position.X, position.Y};
  return entity;
}

lockstep::EntityHandle Frame::CreateSpawnInScene(lockstep::PlayerIndex, lockstep::FixedVector3 position,
                                                 lockstep::AssetId unitSettingsId) {
  const lockstep::EntityHandle entity = CreateEntity(GenericSpawnInScene(), position);
  if (auto* spawn = entities_.TryGet<SpawnInScene>(entity)) spawn->Settings.Id = unitSettingsId;
  return entity;
}

void Frame::UpgradeTower(lockstep::EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) {
  auto* unit = entities_.TryGet<Unit>(entity);
  if (unit == nullptr) return;
  unit->UpgradeLevel = static_cast<std::uint8_t>(unit->UpgradeLevel + 1);
  Signals().OnUnitUpgrade(entity, upgradeSettings);
}

}  // namespace sim
