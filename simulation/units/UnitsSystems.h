#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// The unit systems: life cycle, stats, health, timers, spawning, animation, parents and children.
void AddUnitsSystems(SystemMakers& makers);

}  // namespace sim
