#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

// Walks every movable path follower toward its FollowPath target once per tick, carrying the
// time left at a node on to the next node. Spawning enables movement; death disables it unless
// the unit already passed the exit.
class MovementSystem : public ListedSystem, public ISignalOnSpawn, public ISignalOnDeath {
 public:
  MovementSystem() : ListedSystem("MovementSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
  void OnSpawn(Frame& frame, EntityHandle entity) override;
  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;
};

}  // namespace sim
