#pragma once

#include "platform/lockstep/FixedPoint.h"

namespace Utils {

// A bounded fixed-point level with carry-over: fills up to `total`, keeps the excess as the
// remnant for the next cycle. All arithmetic is on raw fixed-point values.
class Accumulator {
 public:
  lockstep::FixedPoint total = lockstep::FixedPoint::Zero();
  lockstep::FixedPoint current = lockstep::FixedPoint::Zero();
  lockstep::FixedPoint remnant = lockstep::FixedPoint::Zero();

  void Increase(lockstep::FixedPoint value);
  void Decrease(lockstep::FixedPoint value);
  [[nodiscard]] bool IsFull() const { return current >= total; }
  void Reset() { current = remnant < total ? remnant : total; }
  void Reset(lockstep::FixedPoint value) { current = value; }
  void Fill() { current = total; }
  void Deplete() { current = lockstep::FixedPoint::Zero(); }
  void Restart() { current = remnant = lockstep::FixedPoint::Zero(); }
  [[nodiscard]] lockstep::FixedPoint GetAlpha() const;
  void SetAlpha(lockstep::FixedPoint alpha);
  [[nodiscard]] int GetPercentage() const;
};

}  // namespace Utils

namespace client {

// A real-time rate limiter: Update answers true at most once per period.
class TimeFrequency {
 public:
  float damageFeedbackRate = 0.1f;
  TimeFrequency();
  bool Update();

 private:
  float last_ = 0;
};

}  // namespace client
