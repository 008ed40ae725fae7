#pragma once

// The units' factories and operations on a frame.

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"

namespace sim {

class Frame;
struct UpgradeUnitSettings;

namespace units {

// A squad of the gameplay settings' squad prefab, owned by the player, idling at the position.
lockstep::EntityHandle CreateSquad(Frame& frame, lockstep::PlayerIndex player, lockstep::FixedVector3 position);
// A spawn-in-scene entity of the generic prototype that will spawn the unit settings.
lockstep::EntityHandle CreateSpawnInScene(Frame& frame, lockstep::PlayerIndex player, lockstep::FixedVector3 position,
                                          lockstep::AssetId unitSettingsId);
// Raises the unit's upgrade level by one and OnUnitUpgrade; nothing for an entity without a Unit.
void UpgradeTower(Frame& frame, lockstep::EntityHandle entity, const UpgradeUnitSettings& upgradeSettings);

}  // namespace units

}  // namespace sim
