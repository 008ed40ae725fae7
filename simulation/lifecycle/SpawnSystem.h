#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

// Calls Spawn::Update on every Spawn, in entity order; a respawned unit restarts its spawn.
class SpawnSystem : public ListedSystem, public ISignalOnRespawnTimeCompleted {
 public:
  SpawnSystem() : ListedSystem("SpawnSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
  void OnRespawnTimeCompleted(Frame& frame, EntityHandle entity) override;
};

}  // namespace sim
