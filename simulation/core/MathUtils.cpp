/*
 * Fixed-point helpers for random draws, points on segments and ellipses, and random runs of
 * consecutive numbers. Most random helpers draw from the frame's RngSession, so the number and
 * order of their draws affect later results in that frame; GetNGroupsOfRandomConsecutiveNumbers
 * works on a copy instead. FindPositionsInElipse combines the draws with the ellipse geometry,
 * taking its start angle from the float-style rounding in detail.
 */
#include "simulation/core/MathUtils.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <limits>

#include "platform/lockstep/FixedMath.h"
#include "platform/lockstep/FrameRandom.h"
#include "simulation/core/Frame.h"

namespace sim::MathUtils {

using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

namespace {

// Half-axis factor of the fixed-point ellipse: raw 3275 is 0.04997, not 0.05.
constexpr FixedPoint EllipseAxisFactor = FixedPoint::FromRaw(3275);

// n rounded to 24 significant bits, halves to the even neighbour: the value a float keeps.
std::uint64_t RoundToFloat32Significand(std::uint64_t n) {
  constexpr int SignificandBits = 24;
  const int width = std::bit_width(n);
  // Returning here also keeps dropped at 1 or more, which the shift for half needs.
  if (width <= SignificandBits) return n;
  const int dropped = width - SignificandBits;
  const std::uint64_t kept = n >> dropped;
  const std::uint64_t rest = n & ((std::uint64_t{1} << dropped) - 1);
  const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
  // On a tie the even neighbour wins: 16777217 keeps 8388608 and goes down to 16777216, while
  // 16777219 keeps the odd 8388609 and goes up to 16777220.
  const bool up = rest > half || (rest == half && (kept & 1) != 0);
  return (kept + (up ? 1 : 0)) << dropped;
}

}  // namespace

FixedPoint GetRandomNumber(Frame& frame, FixedPoint min, FixedPoint max) {
  return frame.Globals().RngSession.Next(min, max);
}

FixedPoint GetRandomNumber01(Frame& frame) { return frame.Globals().RngSession.Next01(); }

std::int32_t GetRandomNumber(Frame& frame, std::int32_t min, std::int32_t max) {
  return frame.Globals().RngSession.NextInclusive(min, max);
}

FixedVector2 ClosestPointOnLineSegment(FixedVector2 p, FixedVector3 a, FixedVector3 b) {
  const FixedVector2 a2{a.X, a.Y};
  const FixedVector2 b2{b.X, b.Y};
  const FixedVector2 d = b2 - a2;
  const FixedPoint lengthSquared = d.X * d.X + d.Y * d.Y;
  // The ends may coincide or be so close that the squared length rounds to zero; either would make
  // the division below divide by zero.
  if (lengthSquared == FixedPoint::Zero()) return a2;
  // Clamping keeps the result between the ends. For a (0, 0), b (10, 0) and p (13, 4), 130 / 100
  // gives 1.3, which becomes 1, so the result is b.
  const FixedPoint t = lockstep::Clamp01(lockstep::Dot(p - a2, d) / lengthSquared);
  return {a2.X + t * d.X, a2.Y + t * d.Y};
}

FixedVector3 EllipseGetPointOfDegree(FixedPoint degree, FixedPoint height, FixedPoint width, FixedVector3 center) {
  // The shift by 90 puts degree 0 at center.Y - h and degree 90 at center.X + w.
  const FixedPoint radians = (degree - FixedPoint::FromInt(90)) * FixedPoint::Deg2Rad();
  const FixedPoint w = width * EllipseAxisFactor;
  const FixedPoint h = height * EllipseAxisFactor;
  return {center.X + lockstep::Cos(radians) * w, center.Y + h * lockstep::Sin(radians), FixedPoint::Zero()};
}

// Here height and width are full axes, halved into radii, while the FixedPoint overload multiplies
// them by EllipseAxisFactor. The type of the degree argument therefore changes the size: a width
// of 10 reaches 5 from the center here and about 0.5 there.
FixedVector3 EllipseGetPointOfDegree(std::int32_t degree, FixedPoint height, FixedPoint width, FixedVector3 center) {
  // A whole number times the raw factor: exact, no rounding.
  const FixedPoint radians = FixedPoint::Deg2Rad() * (std::int64_t{degree} - 90);
  return {center.X + (width * FixedPoint::Half()) * lockstep::Cos(radians),
          center.Y + (height * FixedPoint::Half()) * lockstep::Sin(radians), FixedPoint::Zero()};
}

FixedVector2 RandomPointOnRadiusCircumference(Frame& frame, FixedPoint radius) {
  const FixedPoint r = GetRandomNumber(frame, FixedPoint::Zero(), FixedPoint::OneValue());
  const FixedPoint angle = (r * FixedPoint::Pi()) * 2;
  // Only Y is scaled, so the points form an ellipse unless RangeMultiplier is 1.
  return {radius * lockstep::Cos(angle), (radius * lockstep::Sin(angle)) * Constants::RangeMultiplier};
}

FixedVector3 RandomUniformInsideCircumference(Frame& frame, FixedPoint radius, FixedVector2 center, FixedPoint z) {
  // The square root spreads points evenly over the area: half the radius encloses a quarter of the
  // disc, and a draw of 0.25 gives 0.5. The distance is drawn before the angle, and swapping them
  // would change the results.
  const FixedPoint s = lockstep::Sqrt(GetRandomNumber01(frame));
  const FixedPoint u = GetRandomNumber01(frame);
  const FixedPoint angle = (u * 2) * FixedPoint::Pi();
  const FixedPoint e = radius * s;
  return {center.X + lockstep::Cos(angle) * e, center.Y + e * lockstep::Sin(angle), z};
}

std::vector<FixedVector3> FindPositionsInElipse(Frame& frame, FixedVector3 center, FixedPoint firstPositionMaxDistance,
                                                FixedPoint firstPositionMinDistance, std::int32_t amount) {
  std::vector<FixedVector3> positions;
  // Drawn before the test of amount, so the generator advances even when no positions are wanted.
  const std::int32_t start = detail::Float32DegreesRoundHalfToEven(GetRandomNumber01(frame));
  if (amount <= 0) return positions;
  positions.reserve(static_cast<std::size_t>(amount));
  // Whole degrees only: 7 positions are 51 apart, leaving 54 between the last and the first. Above
  // 360 positions the step is 0 and they share one angle.
  const std::int32_t step = 360 / amount;
  for (std::int32_t i = 0; i < amount; ++i) {
    const FixedPoint r =
        firstPositionMinDistance + (firstPositionMaxDistance - firstPositionMinDistance) * GetRandomNumber01(frame);
    // The integer degree selects the overload that halves its axes, so the point lies r / 2 from
    // the center.
    positions.push_back(EllipseGetPointOfDegree(start + i * step, r, r, center));
  }
  return positions;
}

// Treats each group as a single slot, picks n distinct slots, sorts them and expands them into
// runs, so groups never overlap. For min 1, max 10, n 2 and groupSize 3 there are 10 - 2 * 2 = 6
// slots; picks 1 and 4 give 2, 3, 4 and 7, 8, 9, with offsets 0 and 3. When fewer groups fit, n is
// lowered for the caller to read.
void GetNGroupsOfRandomConsecutiveNumbers(Frame& frame, std::int32_t min, std::int32_t max, std::int32_t& n,
                                          std::int32_t groupSize, lockstep::FrameList<std::int32_t>& outValues,
                                          lockstep::FrameList<std::int32_t>& outGroupOffsets) {
  outValues.Clear();
  outGroupOffsets.Clear();
  const std::int64_t range = std::int64_t{max} - min + 1;
  if (range < 1 || groupSize < 1) {
    n = 0;
    return;
  }
  const std::int64_t fit = range / groupSize;
  if (fit < n) {
    n = static_cast<std::int32_t>(fit);
    if (n < 1) return;
  }
  const std::int64_t slots = range - std::int64_t{n} * (groupSize - 1);
  // A slot count past the 32-bit range is refused by the heap as too large.
  const std::int32_t capacity = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(slots, 1, std::numeric_limits<std::int32_t>::max()));

  lockstep::FrameHeap& heap = frame.Heap();
  const lockstep::ListPtr<std::int32_t> slotsPtr = heap.AllocateList<std::int32_t>(capacity);
  lockstep::FrameList<std::int32_t> picks = heap.ResolveList(slotsPtr);
  const auto slotCount = static_cast<std::int32_t>(slots);
  for (std::int32_t s = 0; s < slotCount; ++s) picks.Add(s);

  // A copy, so the frame's generator does not advance.
  lockstep::FrameRandom random = frame.Globals().RngSession;
  // A partial shuffle: only the first n places are settled, and drawing from index upwards keeps a
  // slot from being picked twice. As the generator is a copy, a repeated call with the same
  // arguments and no draw in between picks the same slots.
  for (std::int32_t index = 0; index < n; ++index) {
    const std::int32_t j = random.Next(index, slotCount);
    const std::int32_t atIndex = picks.Get(index);
    picks.Set(index, picks.Get(j));
    picks.Set(j, atIndex);
  }

  // Sorts the first n picks in place, since the walk below has a single forward cursor and would
  // miss a pick smaller than the one before it.
  for (std::int32_t i = 1; i < n; ++i) {
    const std::int32_t key = picks.Get(i);
    std::int32_t k = i - 1;
    while (k >= 0 && picks.Get(k) > key) {
      picks.Set(k + 1, picks.Get(k));
      --k;
    }
    picks.Set(k + 1, key);
  }

  // 64-bit, since the value after the last run may pass the 32-bit range.
  std::int64_t value = min;
  std::int32_t cursor = 0;
  for (std::int32_t s = 0; s < slotCount && cursor < n; ++s) {
    if (picks.Get(cursor) == s) {
      // Recorded before the run is added, so the offset is the index of its first number.
      outGroupOffsets.Add(outValues.Count());
      for (std::int32_t g = 0; g < groupSize; ++g) outValues.Add(static_cast<std::int32_t>(value + g));
      value += groupSize;
      ++cursor;
    } else {
      ++value;
    }
  }

  // The early returns lie before the allocation, so this one call releases the working list on
  // each normal exit.
  heap.Free(slotsPtr);
}

namespace detail {

std::int32_t Float32DegreesRoundHalfToEven(FixedPoint fraction) {
  assert(fraction.Raw >= 0 && fraction.Raw <= (std::int64_t{1} << 24) && "the float conversion is exact here");
  // float(raw / 65536) is exact, so the product is raw × 360 / 65536 rounded once to a float.
  // For draws (raw up to 65536) raw × 360 is a multiple of 8 below 2^25, which a float holds exactly.
  const std::uint64_t product = RoundToFloat32Significand(static_cast<std::uint64_t>(fraction.Raw) * 360);
  // The product is already a raw fixed-point number of degrees. Raw 4096 gives 22.5, which rounds
  // to 22, and raw 12288 gives 67.5, which rounds to 68.
  return static_cast<std::int32_t>(FixedPoint::FromRaw(static_cast<std::int64_t>(product)).RoundHalfToEvenToInt());
}

}  // namespace detail

}  // namespace sim::MathUtils
