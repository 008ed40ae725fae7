#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

// Draws the wave set at the start, starts a wave on entering Match and runs the wave spawns each
// active tick.
class WaveManagerSystem : public ListedSystem,
                          public ISignalOnGameplayStateChanged,
                          public ISignalOnComponentRemoved<WaveManager> {
 public:
  WaveManagerSystem() : ListedSystem("WaveManagerSystem", lockstep::SystemKind::PerTick) {}

  void OnInit(Frame& frame) override;
  void Update(Frame& frame) override;
  void OnGameplayStateChanged(Frame& frame, EGameplayState newState) override;
  void OnRemoved(Frame& frame, EntityHandle entity, WaveManager* component) override;
};

}  // namespace sim
