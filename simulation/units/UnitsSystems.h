#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// The unit systems of the local rules: stats, health, timers, animation, squads, parents.
void AddUnitsSystems(SystemMakers& makers);

}  // namespace sim
