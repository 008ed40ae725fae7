#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

// Moves every child onto its parent; a removed link leaves the parent's list.
class ParentSystem : public ListedSystem, public ISignalOnComponentRemoved<Parent> {
 public:
  ParentSystem() : ListedSystem("ParentSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
  void OnRemoved(Frame& frame, EntityHandle entity, Parent* component) override;
};

}  // namespace sim
