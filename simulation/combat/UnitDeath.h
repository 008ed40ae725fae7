#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {
class Frame;
}

// The end of a unit's life on the board: it needs the unit's animator and children, its path's
// exit and its children's visual effects.
namespace sim::combat {

// An escaped creep is destroyed at once; a unit without a death animation (or a disabled animator)
// ends now (OnDeathAnimationCompleted); otherwise the death animation starts (the unit Dying, its
// children ending with it), or, once it has played, the unit is destroyed.
void PlayDeathAnimationOrDestroy(Frame& frame, lockstep::EntityHandle entity);
// A dying parent's children: child units play their death animation (or are destroyed), looped
// visual effects end.
void OnParentDeath(Frame& frame, Children& children);
// Destroys the unit (its children ending first), or starts its respawn countdown when it has an
// enabled Respawn.
void OnDeathAnimationCompleted(Frame& frame, lockstep::EntityHandle entity);

}  // namespace sim::combat
