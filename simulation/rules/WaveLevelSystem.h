#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

// Creates the arena scaling at the start, each player's booster scaling at its set-up, reads the
// levels on Warmup and scales each wave creep at its spawn.
class WaveLevelSystem : public ListedSystem,
                        public ISignalOnPlayerInitialized,
                        public ISignalOnGameplayStateChanged,
                        public ISignalOnWaveCreepSpawned {
 public:
  WaveLevelSystem() : ListedSystem("WaveLevelSystem", lockstep::SystemKind::SignalOnly) {}

  void OnInit(Frame& frame) override;
  void OnPlayerInitialized(Frame& frame, PlayerIndex player, EntityHandle entity) override;
  void OnGameplayStateChanged(Frame& frame, EGameplayState newState) override;
  void OnWaveCreepSpawned(Frame& frame, EntityHandle creep) override;
};

}  // namespace sim
