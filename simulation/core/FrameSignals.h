#pragma once

#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedFrameSignals.h"
#include "simulation/core/Signals.h"

namespace sim {

// FrameSignals, one raiser per signal, is generated from simulation/core/schema/signals.schema.
inline FrameSignals Frame::Signals() { return FrameSignals(*this); }

}  // namespace sim
