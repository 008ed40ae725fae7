/*
 * Counts an entity's lifetime up by the frame's delta time and ends the entity once the count
 * passes its target. Initialize or Configure sets the target, and Update does the counting and the
 * one-time expiry. A positive fade-out time hands the entity over to a Despawn component;
 * otherwise it is killed or destroyed at once.
 */
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

void RecordMethods<TimeToLive>::Initialize(FixedPoint time, FixedPoint fadeOutTime, bool enable) {
  TimeToLive& self = Self();
  self.FadeOutTime = fadeOutTime;
  self.TargetTime = time;
  self.ElapsedTime = FixedPoint::Zero();
  if (enable) self.isDisabled = false;
}

void RecordMethods<TimeToLive>::Configure(Frame&, EntityHandle, const IConfiguration& configuration,
                                          std::int32_t level) {
  FixedPoint value;
  if (configuration.TryGetValue("timeToLive", level, value)) Self().TargetTime = value;
}

void RecordMethods<TimeToLive>::Enable() { Self().isDisabled = false; }

void RecordMethods<TimeToLive>::Disable() { Self().isDisabled = true; }

void RecordMethods<TimeToLive>::ResetTime() { Self().ElapsedTime = FixedPoint::Zero(); }

// Goes negative after expiry: a target of 1 with 1.25 elapsed gives -0.25.
FixedPoint RecordMethods<TimeToLive>::RemainingTime() const { return Self().TargetTime - Self().ElapsedTime; }

void RecordMethods<TimeToLive>::Update(Frame& frame, EntityHandle entity) {
  TimeToLive& self = Self();
  // Past the target the expiry has been handled.
  if (self.isDisabled || self.ElapsedTime > self.TargetTime) return;
  self.ElapsedTime += frame.DeltaTime();
  // Reaching the target exactly is not yet expiry: with a target of 1 and ticks of 0.25, the
  // fourth tick returns here and the fifth, at 1.25, expires.
  if (self.ElapsedTime <= self.TargetTime) return;
  if (auto* particle = frame.Entities().TryGet<Particle>(entity)) {
    // MarkedToKill also keeps Duration from being added to the stored FadeOutTime again if the
    // timer is restarted.
    if (!particle->IsDisabled && !particle->MarkedToKill) {
      // The particle's own effect gets its time to finish.
      self.FadeOutTime += particle->Duration;
      particle->MarkedToKill = true;
    }
  }
  const FixedPoint fadeOutTime = self.FadeOutTime;
  if (fadeOutTime.Raw <= 0) {
    EntityExtensions::KillOrDestroy(entity, frame);
    return;
  }
  Despawn& despawn = frame.Entities().AddOrGet<Despawn>(entity);
  despawn.Initialize(fadeOutTime, FixedPoint::Zero());
  despawn.IsFading = false;
}

}  // namespace sim
