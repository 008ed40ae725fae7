/*
 * Answers progress and movement questions from a Spawn record's fields and switches its disabled
 * flag.
 */
#include "simulation/units/GeneratedRecords.h"

namespace sim {

using lockstep::FixedPoint;

FixedPoint RecordMethods<Spawn>::GetProgress() const {
  const Spawn& self = Self();
  // Guards the division below. With a total of 4 and 1 remaining, the result is 0.75.
  if (self.TotalTime == FixedPoint::Zero()) return FixedPoint::OneValue();
  return FixedPoint::OneValue() - self.RemainingTime / self.TotalTime;
}

bool RecordMethods<Spawn>::CanMove() const { return Self().State == SpawnState::Done; }
void RecordMethods<Spawn>::Enable() { Self().IsDisabled = false; }
void RecordMethods<Spawn>::Disable() { Self().IsDisabled = true; }

}  // namespace sim
