#pragma once

// The match state a test gives the code under test: the rules' `Gameplay` singleton, written as
// their state machine would write it. Below the rules the kind is a stand-in the layer-only binary
// installs (InstallLayerComponents.cpp).

#include "simulation/core/Frame.h"

namespace sim::testing {

// Sets the state, adding the singleton on a new entity when the frame has none; returns its entity.
lockstep::EntityHandle SetGameplayState(Frame& frame, EGameplayState state);

}  // namespace sim::testing
