#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// Two passes over every unit: all units update their running behaviours before any starts one.
class UnitSystem : public ListedSystem {
 public:
  UnitSystem() : ListedSystem("UnitSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
};

}  // namespace sim
