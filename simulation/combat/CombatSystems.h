#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// Adds the built combat systems (projectiles, the ability lock manager).
void AddCombatSystems(SystemMakers& makers);

}  // namespace sim
