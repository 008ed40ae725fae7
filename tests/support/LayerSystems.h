#pragma once

// The built systems of the layers a layer-only test binary links (BATTLE_TEST_LAYER), each newly
// made, for fixtures that run a layer's signals and component hooks without the match above it.

#include <vector>

#include "simulation/core/SystemMakers.h"

namespace sim::testing {

// The systems of this binary's layer and the ones below, in the order of their names. The match's
// fixed order is the top's; a layer's signal handlers must not depend on it.
[[nodiscard]] std::vector<SystemPtr> LayerSystems();

}  // namespace sim::testing
