#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// Refreshes the attach points of every animated entity from its animation's current frame,
// mirrored by the animator's facing. Entities without an Animator keep their points.
class AttachPointsSystem : public ListedSystem {
 public:
  AttachPointsSystem() : ListedSystem("AttachPointsSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
};

}  // namespace sim
