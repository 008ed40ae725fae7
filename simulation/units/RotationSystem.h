#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// Spins every entity with a Rotation.
class RotationSystem : public ListedSystem {
 public:
  RotationSystem() : ListedSystem("RotationSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
};

}  // namespace sim
