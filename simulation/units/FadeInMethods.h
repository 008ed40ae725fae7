#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;

struct FadeIn;

// Fades a new entity's Animator in over a number of ticks, after a delay in ticks.
template <>
struct RecordMethods<FadeIn> : RecordSelf<FadeIn> {
  // Seconds, rounded up to whole ticks at the frame's update rate; the animator's alpha goes to 0.
  void Initialize(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedPoint duration, lockstep::FixedPoint delay);
  void SetDelayToStart(Frame& frame, lockstep::FixedPoint delay);
  // 1 - TicksRemaining / TickDuration; 1 when TickDuration is 0.
  [[nodiscard]] lockstep::FixedPoint GetProgress() const;
  // Waits out the delay, then counts one tick and sets the alpha to the progress; removes the
  // component once no tick remains.
  void Update(Frame& frame, lockstep::EntityHandle entity);
};

}  // namespace sim
