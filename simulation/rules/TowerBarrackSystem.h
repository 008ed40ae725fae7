#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

// The soldiers' share of a barrack tower's upgrade, and their removal with the tower's barrack.
class TowerBarrackSystem : public ListedSystem, public ISignalOnUnitUpgrade, public ISignalOnComponentRemoved<TowerBarrack> {
 public:
  TowerBarrackSystem() : ListedSystem("TowerBarrackSystem", lockstep::SystemKind::SignalOnly) {}

  void OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) override;
  void OnRemoved(Frame& frame, EntityHandle entity, TowerBarrack* component) override;
};

}  // namespace sim
