#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

// Runs every stage randomizer on entering Match and resets it on entering the selection, once per
// randomizer manager (so twice with two players), and forwards unit, holder and tower events to
// every randomizer.
class StageRandomizersSystem : public ListedSystem,
                               public ISignalOnGameplayStateChanged,
                               public ISignalOnSpawnCompleted,
                               public ISignalOnDeath,
                               public ISignalHolderBought,
                               public ISignalOnTowerBought,
                               public ISignalOnComponentRemoved<StageRandomizer> {
 public:
  StageRandomizersSystem() : ListedSystem("StageRandomizersSystem", lockstep::SystemKind::PerTick) {}

  void OnGameplayStateChanged(Frame& frame, EGameplayState newState) override;
  void OnSpawnCompleted(Frame& frame, EntityHandle entity) override;
  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;
  void HolderBought(Frame& frame, PlayerIndex player, EntityHandle holder) override;
  void OnTowerBought(Frame& frame, PlayerIndex player, EntityHandle tower) override;
  void OnRemoved(Frame& frame, EntityHandle entity, StageRandomizer* component) override;
};

}  // namespace sim
