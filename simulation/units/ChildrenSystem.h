#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemSetup.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

// Keeps parents' ranges in step with their children; a removed Children component destroys the
// children still listed.
class ChildrenSystem : public ListedSystem, public ISignalOnComponentRemoved<sim::Children> {
 public:
  ChildrenSystem() : ListedSystem("ChildrenSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
  void OnRemoved(Frame& frame, EntityHandle entity, sim::Children* component) override;
};

}  // namespace sim
