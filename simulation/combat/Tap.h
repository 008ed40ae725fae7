#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {
class Frame;
}

namespace sim::combat {

// One tap on a tappable unit: TapsCount goes up by one and stops at 255, so a unit tapped that
// often keeps acting instead of wrapping back below TapsToAction. From TapsToAction on:
// RemoveModifier takes the modifier named ModifierID off the unit a tapped buff entity sits on,
// then KillUnit ends the tapped entity unless it is already dead.
void Tap(Frame& frame, SelectableTappable& tappable, lockstep::EntityHandle entity);

}  // namespace sim::combat
