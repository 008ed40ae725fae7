#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// Builds the paths once, before the first tick: numbering, lanes and node facing data.
class PathManagerSystem : public ListedSystem {
 public:
  PathManagerSystem() : ListedSystem("PathManagerSystem", lockstep::SystemKind::SignalOnly) {}

  void OnInit(Frame& frame) override;
};

}  // namespace sim
