#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;

// The small actions a unit runs when it dies, spawns, takes damage or attacks: they act on the
// unit's modifiers, views, sounds and abilities. A cast asks the unit's life to offer the named
// behaviour a start (the CastAbility signal), while its cast request is set.
namespace UnitEventActions {

// Runs one action with the unit as its source; an unknown tag does nothing.
void Run(Frame& frame, lockstep::EntityHandle source, const UnitAbilities& action);

}  // namespace UnitEventActions

}  // namespace sim
