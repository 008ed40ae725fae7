#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {

class Frame;

namespace EntityExtensions {

// Sets the movement space of the entity's `Unit` and `Target`, each where present.
void ChangeEntityMovementSpace(lockstep::EntityHandle entity, Frame& frame, EMovementSpace space);

}  // namespace EntityExtensions

}  // namespace sim
