#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

// The tutorial match: its commands each tick, the player's units that enemies can neither block
// nor target, and the buff of a wave's last creeps. Does nothing on a map without a Tutorial.
class TutorialSystem : public ListedSystem, public ISignalOnSpawn, public ISignalOnWaveCreepSpawned {
 public:
  TutorialSystem() : ListedSystem("TutorialSystem", lockstep::SystemKind::PerTick) {}

  void OnInit(Frame& frame) override;
  void Update(Frame& frame) override;
  void OnSpawn(Frame& frame, EntityHandle entity) override;
  void OnWaveCreepSpawned(Frame& frame, EntityHandle entity) override;
};

}  // namespace sim
