/*
 * Runs a table of centres, ranges and positions through the range check and compares each
 * yes-or-no answer. The cases pin the shape, in which a y offset weighs 4/3 as much as the same x
 * offset, and the rounding of the fixed-point maths at the edge. Coordinates and ranges are raw
 * values with 16 fractional bits, so 49152 stands for 0.75.
 */
#include "simulation/core/RangeUtils.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace sim {
namespace {

using lockstep::FixedPoint;
using lockstep::FixedVector2;

constexpr std::int64_t One = FixedPoint::One;

FixedVector2 At(std::int64_t x, std::int64_t y) { return {FixedPoint::FromRaw(x), FixedPoint::FromRaw(y)}; }

TEST(RangeUtils, IsPositionInRangeIsAnEllipseFlattenedAlongY) {
  struct Case {
    const char* why;
    FixedVector2 center;
    std::int64_t range;
    FixedVector2 position;
    bool inside;
  };
  // The edge cases follow from the rounding: 65537 squared and shifted right by 16 is 65538, whose
  // fixed-point root floors to 65536, still equal to range 1. For 65538 the shifted square is
  // 65540 and the root 65537, one raw too far.
  const Case cases[] = {
      {"(1, 0) at range 1 lies on the boundary, which counts as inside", At(0, 0), One, At(One, 0), true},
      {"(0, 0.75) at range 1 is the end of the short half-axis: d = 1", At(0, 0), One, At(0, 49152), true},
      {"(0, 0.76) at range 1 is outside: y reaches less far than x", At(0, 0), One, At(0, 49807), false},
      {"(0.76, 0) at range 1 is inside along x", At(0, 0), One, At(49807, 0), true},
      {"one raw past the long half-axis still counts: the shifted square and the floored root drop it", At(0, 0), One,
       At(One + 1, 0), true},
      {"two raws past the long half-axis is outside", At(0, 0), One, At(One + 2, 0), false},
      {"negative offsets behave like positive ones", At(0, 0), One, At(-One, -49152), false},
      {"(-0.6, -0.6 * 0.75) has d = 0.6 * sqrt 2, inside", At(0, 0), One, At(-39322, -29491), true},
      {"the offset is measured from the centre", At(10 * One, -5 * One), One, At(10 * One, -5 * One + 49152), true},
      {"the same offset from another centre is outside", At(10 * One, -5 * One), One, At(10 * One, -5 * One + 49807), false},
      {"range 0 holds the centre", At(3 * One, 3 * One), 0, At(3 * One, 3 * One), true},
      {"range 0 also holds offsets below 256 raw, whose squares shift to zero", At(3 * One, 3 * One), 0,
       At(3 * One + 255, 3 * One), true},
      {"range 0 excludes an offset of 256 raw", At(3 * One, 3 * One), 0, At(3 * One + 256, 3 * One), false},
      {"a negative range holds nothing", At(0, 0), -One, At(0, 0), false},
  };
  for (const Case& c : cases) {
    // A mismatch does not stop the loop, so one run reports each failing case by its text.
    EXPECT_EQ(RangeUtils::IsPositionInRange(c.center, FixedPoint::FromRaw(c.range), c.position), c.inside) << c.why;
  }
}

}  // namespace
}  // namespace sim
