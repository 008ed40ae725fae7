/*
 * Counts a fade down in whole ticks, first the start delay and then the fade itself. Initialize
 * sets both counters, SetDelayToStart replaces the delay alone, and Update spends one tick per
 * call.
 */
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

// At 30 ticks per second, 0.25 seconds are 7.5 ticks and become 8; a short positive time never
// shrinks to 0.
std::int32_t ToTicksRoundedUp(const Frame& frame, FixedPoint seconds) {
  return static_cast<std::int32_t>((seconds * static_cast<std::int64_t>(frame.UpdateRate())).CeilToInt());
}

}  // namespace

void RecordMethods<FadeIn>::Initialize(Frame& frame, EntityHandle entity, FixedPoint duration, FixedPoint delay) {
  FadeIn& self = Self();
  self.TickDuration = ToTicksRoundedUp(frame, duration);
  self.TicksRemaining = self.TickDuration;
  self.TicksRemainingToStart = ToTicksRoundedUp(frame, delay);
  if (auto* animator = frame.Entities().TryGet<Animator>(entity)) animator->Alpha = FixedPoint::Zero();
}

void RecordMethods<FadeIn>::SetDelayToStart(Frame& frame, FixedPoint delay) {
  Self().TicksRemainingToStart = ToTicksRoundedUp(frame, delay);
}

FixedPoint RecordMethods<FadeIn>::GetProgress() const {
  const FadeIn& self = Self();
  if (self.TickDuration == 0) return FixedPoint::OneValue();
  // With 8 ticks in total and 6 remaining this is 1 - 6/8 = 0.25.
  return FixedPoint::OneValue() - FixedPoint::FromInt(self.TicksRemaining) / FixedPoint::FromInt(self.TickDuration);
}

void RecordMethods<FadeIn>::Update(Frame& frame, EntityHandle entity) {
  FadeIn& self = Self();
  if (self.TicksRemainingToStart > 0) {
    --self.TicksRemainingToStart;
    return;
  }
  // Counted before the alpha is set, so the last tick shows exactly 1. A zero duration goes to -1
  // here, hence the <= 0 test below.
  --self.TicksRemaining;
  if (auto* animator = frame.Entities().TryGet<Animator>(entity)) animator->Alpha = GetProgress();
  // Must stay last: self refers to the removed component afterwards.
  if (self.TicksRemaining <= 0) frame.Entities().Remove<FadeIn>(entity);
}

}  // namespace sim
