/*
 * Keeps a bounded fixed-point level with its overflow, and a real-time rate limiter. Raw values
 * carry 16 fractional bits, so ratios are scaled up before dividing and products shifted back
 * down.
 */
#include "client/shell/Accumulator.h"

#include <cmath>

#include "platform/engine/Engine.h"

namespace Utils {

using lockstep::FixedPoint;

void Accumulator::Increase(FixedPoint value) {
  if (current < total) {
    const FixedPoint old = current;
    current = current + value;
    if (current > total) {
      // With total 10, current 8 and value 5, the remnant is 3 and the level stops at 10; Reset()
      // then starts the next cycle at 3.
      remnant = old + value - total;
      current = total;
    }
    if (total.Raw < 1) remnant = FixedPoint::Zero();
  } else {
    current = total;
  }
}

void Accumulator::Decrease(FixedPoint value) {
  current = current - value;
  if (current.Raw < 1) {
    current = FixedPoint::Zero();
    remnant = FixedPoint::Zero();
  }
}

FixedPoint Accumulator::GetAlpha() const {
  // An empty range counts as full, which also keeps the division below from dividing by zero.
  if (total.Raw < 1) return FixedPoint::OneValue();
  // The product is formed in 128 bits because two scaled raw values can overflow 64.
  return FixedPoint::FromRaw(static_cast<std::int64_t>((static_cast<__int128>(current.Raw) * FixedPoint::One) / total.Raw));
}

void Accumulator::SetAlpha(FixedPoint alpha) {
  current = FixedPoint::FromRaw(static_cast<std::int64_t>((static_cast<__int128>(alpha.Raw) * total.Raw) >> 16));
}

int Accumulator::GetPercentage() const {
  if (total.Raw < 1) return 100;
  // 100 x alpha to the nearest whole number, halves upward, in raw arithmetic.
  const std::int64_t hundredAlpha = GetAlpha().Raw * 100;
  // An alpha of 0.125 gives 12.5, and the added half makes it 13.
  return static_cast<int>((hundredAlpha + FixedPoint::One / 2) >> 16);
}

}  // namespace Utils

namespace client {

TimeFrequency::TimeFrequency() { Update(); }

bool TimeFrequency::Update() {
  const auto now = static_cast<float>(engine::Engine::Get().GetTime().RealtimeSinceStartup());
  if (now - last_ > damageFeedbackRate) {
    last_ = now;
    return true;
  }
  return false;
}

}  // namespace client
