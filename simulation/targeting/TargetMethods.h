#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct Target;
struct TargetLock;

// Makes a unit a candidate of the target search.
template <>
struct RecordMethods<Target> : RecordSelf<Target> {
  void Enable();
  void Disable();
};

// Reserves a unit against opponent-side and self-side searches for a number of ticks.
template <>
struct RecordMethods<TargetLock> : RecordSelf<TargetLock> {
  void Initialize(std::uint8_t remainingTicks);
  // Counts one tick down; removes the component from `entity` on the tick the count was 1.
  void Update(Frame& frame, lockstep::EntityHandle entity);
};

}  // namespace sim
