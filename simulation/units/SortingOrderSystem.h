#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// The view's sorting order of every animated entity with attach points: its Floor point's y.
// Runs before the attach points are refreshed, so it reads the previous tick's Floor.
class SortingOrderSystem : public ListedSystem {
 public:
  SortingOrderSystem() : ListedSystem("SortingOrderSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
};

}  // namespace sim
