#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

// Enables a unit's Target once it has spawned; disables it on death and at the end of its path.
class TargetSystem : public ListedSystem, public ISignalOnSpawn, public ISignalOnDeath, public ISignalOnPathCompleted {
 public:
  TargetSystem() : ListedSystem("TargetSystem", lockstep::SystemKind::SignalOnly) {}
  // Makes the session's search lists before the first tick.
  void OnInit(Frame& frame) override;
  void OnSpawn(Frame& frame, lockstep::EntityHandle entity) override;
  void OnDeath(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle killer) override;
  void OnPathCompleted(Frame& frame, lockstep::EntityHandle entity) override;
};

}  // namespace sim
