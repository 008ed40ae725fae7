/*
 * Counts one RemainingTime down through two phases, first the delay and then the fade, with
 * IsFading telling which of them it measures. Update must run once per tick. Disable pauses the
 * countdown and Enable resumes it from where it stopped.
 */
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

void RecordMethods<Despawn>::Initialize(FixedPoint fadeOutTime, FixedPoint delay) {
  Despawn& self = Self();
  self.IsDisabled = false;
  self.Delay = delay;
  self.FadeTotalTime = fadeOutTime;
  self.RemainingTime = delay;
}

void RecordMethods<Despawn>::Enable() { Self().IsDisabled = false; }

void RecordMethods<Despawn>::Disable() { Self().IsDisabled = true; }

void RecordMethods<Despawn>::Update(Frame& frame, EntityHandle entity) {
  Despawn& self = Self();
  if (self.IsDisabled) return;
  const bool fading = self.IsFading;
  self.RemainingTime -= frame.DeltaTime();
  Animator* animator = frame.Entities().TryGet<Animator>(entity);
  if (fading && animator != nullptr) {
    // With a fade of 2 seconds and 0.5 left, alpha is 0.25. A fade time of zero is handled apart
    // to avoid dividing by it.
    animator->Alpha = self.FadeTotalTime.Raw == 0 ? FixedPoint::Zero() : self.RemainingTime / self.FadeTotalTime;
  }
  if (self.RemainingTime.Raw > 0) return;
  if (!fading) {
    // The delay is over.
    self.IsFading = true;
    // The fade starts from its full length on the next Update; time by which the delay overran is
    // not carried over.
    self.RemainingTime = self.FadeTotalTime;
    return;
  }
  if (animator != nullptr) {
    animator->Alpha = FixedPoint::OneValue();
    animator->IsDisabled = true;
  }
  // Before the end: destroying the entity takes this component with it.
  self.IsDisabled = true;
  EntityExtensions::KillOrDestroy(entity, frame);
}

}  // namespace sim
