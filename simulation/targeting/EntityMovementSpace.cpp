/*
 * Writes one movement space to an entity's Unit and Target so that the two agree; a missing
 * component is skipped, and an entity with neither is left unchanged.
 */
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/targeting/EntityMovementSpace.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim::EntityExtensions {

void ChangeEntityMovementSpace(lockstep::EntityHandle entity, Frame& frame, EMovementSpace space) {
  if (auto* unit = frame.Entities().TryGet<Unit>(entity)) unit->MovementSpace = space;
  if (auto* target = frame.Entities().TryGet<Target>(entity)) target->MovementSpace = space;
}

}  // namespace sim::EntityExtensions
