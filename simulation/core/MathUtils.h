#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameHeap.h"
#include "simulation/core/Constants.h"

namespace sim {
class Frame;
}

// Geometry and random draws shared by the rules. Every draw comes from the frame's generator
// (Globals().RngSession), one draw per call unless noted, in the order documented.
namespace sim::MathUtils {

// [min, max], both ends included; one draw.
[[nodiscard]] lockstep::FixedPoint GetRandomNumber(Frame& frame, lockstep::FixedPoint min, lockstep::FixedPoint max);
// [0, 1], both ends included (raw 0 to 65536); one draw.
[[nodiscard]] lockstep::FixedPoint GetRandomNumber01(Frame& frame);
// [min, max], both ends included; one draw.
[[nodiscard]] std::int32_t GetRandomNumber(Frame& frame, std::int32_t min, std::int32_t max);

// The point of segment a-b closest to p in the x-y plane; the z of a and b is ignored.
// A segment of zero squared length gives a.
[[nodiscard]] lockstep::FixedVector2 ClosestPointOnLineSegment(lockstep::FixedVector2 p, lockstep::FixedVector3 a,
                                                               lockstep::FixedVector3 b);

// The board's perspective squash: y scaled by Constants::RangeMultiplier.
[[nodiscard]] constexpr lockstep::FixedVector2 ApplyGamePerspective(lockstep::FixedVector2 v) {
  return {v.X, v.Y * Constants::RangeMultiplier};
}

// A point on the ellipse around center at `degree` (0 is the lowest point), half-axes
// width × raw 3275 and height × raw 3275 (0.04997). The result's z is 0.
[[nodiscard]] lockstep::FixedVector3 EllipseGetPointOfDegree(lockstep::FixedPoint degree, lockstep::FixedPoint height,
                                                             lockstep::FixedPoint width, lockstep::FixedVector3 center);
// The same at a whole-degree angle, with half-axes width × 0.5 and height × 0.5. The result's z is 0.
[[nodiscard]] lockstep::FixedVector3 EllipseGetPointOfDegree(std::int32_t degree, lockstep::FixedPoint height,
                                                             lockstep::FixedPoint width, lockstep::FixedVector3 center);

// Note the order of the bounds: high is tested first.
[[nodiscard]] constexpr std::int32_t Clamp(std::int32_t value, std::int32_t high, std::int32_t low) {
  if (value > high) return high;
  if (value < low) return low;
  return value;
}

// A point on the perspective ellipse of the given radius around the origin; one draw.
[[nodiscard]] lockstep::FixedVector2 RandomPointOnRadiusCircumference(Frame& frame, lockstep::FixedPoint radius);

// A point uniformly inside the circle of the given radius around center, at height z; two draws
// (distance, then angle). No perspective squash.
[[nodiscard]] lockstep::FixedVector3 RandomUniformInsideCircumference(Frame& frame, lockstep::FixedPoint radius,
                                                                      lockstep::FixedVector2 center, lockstep::FixedPoint z);

// `amount` points about center: a start angle in whole degrees (one draw), then per point a
// distance r between the two bounds (one draw each) and the whole-degree ellipse point with
// height = width = r, the angle growing by 360 / amount. An amount of 0 or below gives an empty
// list after the start draw. The list is the caller's, outside the frame.
[[nodiscard]] std::vector<lockstep::FixedVector3> FindPositionsInElipse(Frame& frame, lockstep::FixedVector3 center,
                                                                      lockstep::FixedPoint firstPositionMaxDistance,
                                                                      lockstep::FixedPoint firstPositionMinDistance,
                                                                      std::int32_t amount);

// Picks n non-overlapping runs of groupSize consecutive integers within [min, max], uniformly over
// all such choices, in ascending order. Clears both lists, then appends each run to outValues and
// its start index in outValues to outGroupOffsets. n is lowered to the number of runs that fit
// (0 for an empty range or a group size below 1).
// Draws on a copy of the frame's generator, so the frame's generator does not advance and two
// calls in one tick with the same arguments pick the same runs. Uses one temporary frame-heap list,
// freed before returning.
void GetNGroupsOfRandomConsecutiveNumbers(Frame& frame, std::int32_t min, std::int32_t max, std::int32_t& n,
                                          std::int32_t groupSize, lockstep::FrameList<std::int32_t>& outValues,
                                          lockstep::FrameList<std::int32_t>& outGroupOffsets);

namespace detail {

// round-half-to-even(float(fraction) × 360f) as single-precision arithmetic computes it (float
// conversion raw / 65536, product rounded to 24 significant bits, nearest even), in integers.
// Needs 0 <= fraction.Raw <= 2^24, where the conversion to float is exact.
[[nodiscard]] std::int32_t Float32DegreesRoundHalfToEven(lockstep::FixedPoint fraction);

}  // namespace detail

}  // namespace sim::MathUtils
