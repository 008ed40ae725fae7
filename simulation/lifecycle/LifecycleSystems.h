#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// The systems of a unit's life: its set-up, behaviours and removal, spawning, configuration and children.
void AddLifecycleSystems(SystemMakers& makers);

}  // namespace sim
