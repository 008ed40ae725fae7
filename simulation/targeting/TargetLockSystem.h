#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// Counts every TargetLock down once per tick, in component order.
class TargetLockSystem : public ListedSystem {
 public:
  TargetLockSystem() : ListedSystem("TargetLockSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
};

}  // namespace sim
