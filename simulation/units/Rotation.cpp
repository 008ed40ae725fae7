/*
 * Turns an entity in steps: Update runs TimeToTick down and calls Tick, which reloads it and
 * changes CurrentRotation.Z.
 */
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void RecordMethods<Rotation>::Update(Frame& frame, lockstep::EntityHandle entity) {
  if (Self().TimeToTick.Raw < 0) Tick(frame, entity);
  Self().TimeToTick -= frame.DeltaTime();
}

void RecordMethods<Rotation>::Tick(Frame& frame, lockstep::EntityHandle entity) {
  Rotation& self = Self();
  // The countdown is reloaded, not topped up, and one update adds at most one step.
  self.TimeToTick = GetTickTime();
  lockstep::FixedPoint step = self.AnglePerTick;
  if (self.MatchDirection) {
    const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(entity);
    // An X of 0 counts as not facing left.
    if (transform != nullptr && transform->Direction.X.Raw >= 0) step = -step;
  }
  self.CurrentRotation.Z += step;
}

}  // namespace sim
