#pragma once

#include "platform/lockstep/FixedPoint.h"

namespace sim::testing {

// Ticks of 1/updateRate s until duration is used up: the smallest n with duration - n dt <= 0, as
// the timers count down in fixed point.
inline int TicksToUseUp(lockstep::FixedPoint duration, int updateRate) {
  const lockstep::FixedPoint dt = lockstep::FixedPoint::FromRatio(1, updateRate);
  int n = 0;
  do {
    duration -= dt;
    ++n;
  } while (duration > lockstep::FixedPoint::Zero());
  return n;
}

}  // namespace sim::testing
