#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct Rotation;

// A continuous spin: AnglePerTick degrees added to the z angle every 0.01 s of simulated time.
template <>
struct RecordMethods<Rotation> : RecordSelf<Rotation> {
  // Ticks when the countdown has passed below zero, then counts the frame's delta time down, so an
  // entity does not spin on its first update.
  void Update(Frame& frame, lockstep::EntityHandle entity);
  // Restarts the countdown and adds one step; with MatchDirection the step is negated unless the
  // entity's transform faces left.
  void Tick(Frame& frame, lockstep::EntityHandle entity);
  [[nodiscard]] static constexpr lockstep::FixedPoint GetTickTime() { return lockstep::FixedPoint::FromRaw(655); }
};

}  // namespace sim
