#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

class Frame;

// The small actions a unit runs when it dies, spawns or takes damage. They act on the unit's own
// abilities and sounds here; the modifier and visual-effect actions reach combat through the unit
// hooks.
namespace UnitEventActions {

// Runs one action with the unit as its source; an unknown tag does nothing.
void Run(Frame& frame, lockstep::EntityHandle source, const UnitAbilities& action);

}  // namespace UnitEventActions

}  // namespace sim
