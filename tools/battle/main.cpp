#include <cstdio>

#include "platform/lockstep/FixedPoint.h"

int main() {
  using lockstep::FixedPoint;
  const FixedPoint a = FixedPoint::FromRaw(78643);
  const FixedPoint b = FixedPoint::FromInt(3);
  std::printf("fixed-point self-check: 1.2 x 3 = %s (raw %lld)\n", (a * b).ToString().c_str(),
              static_cast<long long>((a * b).Raw));
  return 0;
}
