#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;

struct TimeToLive;

// A lifetime: on expiry the entity fades out through a Despawn, or ends at once without fade time.
template <>
struct RecordMethods<TimeToLive> : RecordSelf<TimeToLive> {
  // Restarts the count; enables the timer when `enable` is set and leaves the flag otherwise.
  void Initialize(lockstep::FixedPoint time, lockstep::FixedPoint fadeOutTime, bool enable);
  // "timeToLive" sets TargetTime when present.
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration, std::int32_t level);
  void Enable();
  void Disable();
  void ResetTime();
  [[nodiscard]] lockstep::FixedPoint RemainingTime() const;
  // Expires once, on the tick the elapsed time first exceeds TargetTime. A live particle adds its
  // Duration to the fade-out time and is marked to kill.
  void Update(Frame& frame, lockstep::EntityHandle entity);
};

}  // namespace sim
