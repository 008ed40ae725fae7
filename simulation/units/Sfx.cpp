/*
 * Takes a sound request from its delay to the play event. Initialize copies a source request and
 * zeroes the counters, Update counts them up and raises the event, and Stop and Deinitialize set
 * wasPlayed, which makes later updates return early.
 */
#include <algorithm>

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"

namespace sim {

void RecordMethods<SfxInfo>::Initialize(const SfxInfo& source, lockstep::EntityHandle entity, lockstep::FixedPoint x,
                                        lockstep::FixedPoint y) {
  SfxInfo& sfx = Self();
  sfx.Entity = entity;
  sfx.DelayFrame = source.DelayFrame;
  sfx.NextDelayFrame = source.NextDelayFrame;
  sfx.Prefix = source.Prefix;
  sfx.isLoop = source.isLoop;
  sfx.Postition = lockstep::FixedVector2{x, y};
  // Playing needs currentDelay to reach DelayFrame + 1, and Update gives up once currentDuration
  // exceeds Duration, so a smaller Duration would end the request unheard. DelayFrame 5 with
  // Duration 2 gives 6.
  sfx.Duration = static_cast<std::uint8_t>(std::max<int>(source.Duration, source.DelayFrame + 1));
  sfx.currentDelay = 0;
  sfx.currentDuration = 0;
  sfx.wasPlayed = false;
}

void RecordMethods<SfxInfo>::Update(Frame& frame, lockstep::EntityHandle owner) {
  SfxInfo& sfx = Self();
  if (!owner.IsValid() || !frame.Entities().Exists(owner)) return;
  if (sfx.currentDuration > sfx.Duration || sfx.wasPlayed) return;
  if (sfx.currentDelay > sfx.DelayFrame) {
    events::OnPlaySfx(frame.Events(), frame.IsVerified(), frame.Number(), sfx);
    sfx.wasPlayed = !sfx.isLoop;
    sfx.currentDelay = 0;
    // A looping request waits NextDelayFrame from here on. currentDuration is not reset, so
    // Duration limits the loop as a whole.
    sfx.DelayFrame = sfx.NextDelayFrame;
    return;
  }
  ++sfx.currentDelay;
  ++sfx.currentDuration;
}

void RecordMethods<SfxInfo>::Stop(Frame& frame) {
  SfxInfo& sfx = Self();
  sfx.wasPlayed = true;
  events::OnRemoveSfx(frame.Events(), frame.IsVerified(), frame.Number(), sfx);
}

void RecordMethods<SfxInfo>::Deinitialize() { Self().wasPlayed = true; }

}  // namespace sim
