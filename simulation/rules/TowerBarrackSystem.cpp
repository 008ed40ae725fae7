/*
 * Passes a unit's upgrade on to the soldiers of its barrack, and has the soldiers removed when the
 * barrack component goes.
 */
#include "simulation/rules/TowerBarrackSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/rules/GeneratedAssets.h"

namespace sim {

void TowerBarrackSystem::OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) {
  // A unit without a barrack has no soldiers to bring along.
  if (!frame.Entities().Has<TowerBarrack>(entity)) return;
  TowerBarrack::Upgrade(frame, entity, upgradeSettings.Barrack.SoldierConfiguration, upgradeSettings.Barrack.SoldierAnimation);
}

void TowerBarrackSystem::OnRemoved(Frame& frame, EntityHandle, TowerBarrack* component) { component->Deinitialize(frame); }

}  // namespace sim
