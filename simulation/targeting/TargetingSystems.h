#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// The board systems: paths, path following, movement, the standing-unit grid, targets and locks.
void AddTargetingSystems(SystemMakers& makers);

}  // namespace sim
