#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

// Stops a dying unit's path following and resumes it when the unit spawns again.
class FollowPathSystem : public ListedSystem, public ISignalOnDeath, public ISignalOnSpawn {
 public:
  FollowPathSystem() : ListedSystem("FollowPathSystem", lockstep::SystemKind::SignalOnly) {}
  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;
  void OnSpawn(Frame& frame, EntityHandle entity) override;
};

}  // namespace sim
