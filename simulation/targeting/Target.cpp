#include "simulation/core/Frame.h"

namespace sim {

void RecordMethods<Target>::Enable() { Self().IsDisabled = false; }
void RecordMethods<Target>::Disable() { Self().IsDisabled = true; }

void RecordMethods<TargetLock>::Initialize(std::uint8_t remainingTicks) { Self().RemainingTicks = remainingTicks; }

void RecordMethods<TargetLock>::Update(Frame& frame, lockstep::EntityHandle entity) {
  TargetLock& self = Self();
  const std::uint8_t remaining = self.RemainingTicks;
  self.RemainingTicks = static_cast<std::uint8_t>(remaining - 1);
  if (remaining == 1) frame.Entities().Remove<TargetLock>(entity);
}

}  // namespace sim
