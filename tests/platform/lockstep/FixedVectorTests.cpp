/*
 * Checks fixed-point vectors in two and three dimensions: component arithmetic, length,
 * normalising and rotation. Small tables fix the rounding and the sign conventions, while loops
 * over random vectors compare results with a reference computed in 128-bit integers or long
 * double. The generators have fixed seeds, so a failing index can be reproduced. Lengths must be
 * exact floors, whereas unit vectors and rotations are held to an error bound in raw steps.
 */
#include "platform/lockstep/FixedVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace lockstep {
namespace {

using UInt128 = unsigned __int128;

constexpr std::int64_t One = FixedPoint::One;
constexpr std::int64_t MaxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MinRaw = std::numeric_limits<std::int64_t>::min();

// These helpers take raws, so V2(1, 0) is the shortest vector along x, and units are written as
// multiples of One.
FixedPoint Raw(std::int64_t raw) { return FixedPoint::FromRaw(raw); }
FixedVector2 V2(std::int64_t x, std::int64_t y) { return {Raw(x), Raw(y)}; }
FixedVector3 V3(std::int64_t x, std::int64_t y, std::int64_t z) { return {Raw(x), Raw(y), Raw(z)}; }

// A component of random bit length (1 to 62) and sign; with lengths mixed per vector, short
// components beside long ones are common.
std::int64_t RandomComponent(std::mt19937_64& generator) {
  // With at most 62 bits each square is below 2^124, so three of them fit in 128 bits, and the
  // length stays below sqrt(3) * 2^62, which is under 2^63 and so does not saturate.
  const int bits = 1 + static_cast<int>(generator() % 62);
  // The shift runs from 63 down to 2; a shift by 64 would be undefined.
  const auto raw = static_cast<std::int64_t>(generator() >> (64 - bits));
  return (generator() & 1) != 0 ? -raw : raw;
}

UInt128 SquareOf(std::int64_t raw) {
  // The negation is done in unsigned arithmetic, where even the smallest int64 has a magnitude,
  // 2^63.
  const std::uint64_t m = raw < 0 ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
  return UInt128(m) * m;
}

TEST(FixedVectorArithmetic, ComponentOperatorsFollowFixedPoint) {
  struct Case {
    const char* why;
    FixedVector2 result;
    FixedVector2 expected;
  };
  // Dot and the 2-D Cross return a single number, so their rows put it in X and leave Y at zero to
  // share one loop. In the Dot row each product is -0.5 raw and floors to -1, giving -2; summing
  // before the shift would give -1.
  const Case cases[] = {
      {"division by an integer truncates each raw toward zero", V2(-7, 7) / 2, V2(-3, 3)},
      {"division by zero gives the zero vector", V2(5 * One, -5) / 0, FixedVector2::Zero()},
      {"integer scaling is exact", V2(78643, -1) * 3, V2(235929, -3)},
      {"fixed-point scaling floors each product", V2(-1, 1) * Raw(One / 2), V2(-1, 0)},
      {"negation", -V2(3, -4), V2(-3, 4)},
      {"Dot floors each product before the sum", FixedVector2{Dot(V2(-1, -1), V2(One / 2, One / 2)), {}}, V2(-2, 0)},
      {"2-D cross is positive counter-clockwise", FixedVector2{Cross(V2(One, 0), V2(0, One)), {}}, V2(One, 0)},
      {"Lerp at a half", Lerp(V2(0, -2 * One), V2(2 * One, 2 * One), Raw(One / 2)), V2(One, 0)},
      {"Lerp is not clamped", Lerp(V2(0, 0), V2(One, -One), Raw(2 * One)), V2(2 * One, -2 * One)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.why;

  EXPECT_EQ(Cross(V3(One, 0, 0), V3(0, One, 0)), V3(0, 0, One)) << "x cross y is z (right-handed)";
  EXPECT_EQ(Cross(V3(0, One, 0), V3(One, 0, 0)), V3(0, 0, -One)) << "the cross product anticommutes";
  EXPECT_EQ(Cross(V3(0, One, 0), V3(0, 0, One)), V3(One, 0, 0));
  // Raw 2 * One doubles each component, giving 2, 4, 6, and the sum then adds one raw to each.
  EXPECT_EQ(V3(1, 2, 3) * Raw(2 * One) + V3(1, 1, 1), V3(3, 5, 7));
}

TEST(FixedVectorLength, MagnitudeIsTheExactFloorAndSaturates) {
  std::mt19937_64 generator(11);
  for (int i = 0; i < 100000; ++i) {
    const FixedVector3 v = V3(RandomComponent(generator), RandomComponent(generator), RandomComponent(generator));
    // The sum is in squared raws, so its square root is already a raw and needs no shift.
    const UInt128 sum = SquareOf(v.X.Raw) + SquareOf(v.Y.Raw) + SquareOf(v.Z.Raw);
    const UInt128 root = static_cast<std::uint64_t>(Magnitude(v).Raw);
    // These two bounds hold for exactly one integer, the floor of the true root, so the check
    // needs no square root of its own.
    ASSERT_TRUE(root * root <= sum && (root + 1) * (root + 1) > sum) << i;
    const FixedVector2 flat{v.X, v.Y};
    const UInt128 flatRoot = static_cast<std::uint64_t>(Magnitude(flat).Raw);
    const UInt128 flatSum = SquareOf(v.X.Raw) + SquareOf(v.Y.Raw);
    ASSERT_TRUE(flatRoot * flatRoot <= flatSum && (flatRoot + 1) * (flatRoot + 1) > flatSum) << i;
  }
  EXPECT_EQ(Magnitude(V2(3 * One, -4 * One)).Raw, 5 * One);
  EXPECT_EQ(Distance(V3(One, One, 0), V3(4 * One, 5 * One, 0)).Raw, 5 * One);
  EXPECT_EQ(DistanceSquared(V2(One, One), V2(4 * One, 5 * One)).Raw, 25 * One);
  // The true length is about 1.41 * 2^63, past the largest raw.
  EXPECT_EQ(Magnitude(V2(MaxRaw, MinRaw)).Raw, MaxRaw) << "longer than MaxValue saturates";
  EXPECT_EQ(Magnitude(V3(MinRaw, MinRaw, MinRaw)).Raw, MaxRaw);
}

TEST(FixedVectorLength, NormalizedIsWithinOneRawAtEveryScale) {
  std::mt19937_64 generator(12);
  for (int i = 0; i < 100000; ++i) {
    const FixedVector3 v = V3(RandomComponent(generator), RandomComponent(generator), RandomComponent(generator));
    const long double length = std::sqrt(static_cast<long double>(v.X.Raw) * v.X.Raw +
                                         static_cast<long double>(v.Y.Raw) * v.Y.Raw +
                                         static_cast<long double>(v.Z.Raw) * v.Z.Raw);
    const FixedVector3 n = Normalized(v);
    const FixedPoint in[] = {v.X, v.Y, v.Z};
    const FixedPoint out[] = {n.X, n.Y, n.Z};
    for (int k = 0; k < 3; ++k) {
      // The reference is the component's share of the length, scaled to raws.
      const long double exact = static_cast<long double>(in[k].Raw) / length * 65536.0L;
      // One raw is the allowed error of the result; the 0.0001 on top leaves room for the
      // reference's own rounding.
      ASSERT_LE(std::fabs(out[k].Raw - exact), 1.0001L) << i << " component " << k;
      ASSERT_LE(std::llabs(out[k].Raw), One) << i;
    }
    // Holds only if both signs round alike: 0.6 is 39321.6 raw and gives 39321 or -39321, where
    // flooring would give -39322.
    ASSERT_EQ(Normalized(-v), -n) << i;

    const FixedVector2 flat{v.X, v.Y};
    // Without a length the reference below would divide by zero.
    if (flat == FixedVector2::Zero()) continue;
    const long double flatLength = std::hypot(static_cast<long double>(v.X.Raw), static_cast<long double>(v.Y.Raw));
    const FixedVector2 flatN = Normalized(flat);
    ASSERT_LE(std::fabs(flatN.X.Raw - v.X.Raw / flatLength * 65536.0L), 1.0001L) << i;
    ASSERT_LE(std::fabs(flatN.Y.Raw - v.Y.Raw / flatLength * 65536.0L), 1.0001L) << i;
  }
}

TEST(FixedVectorLength, NormalizedNamedCases) {
  struct Case {
    const char* why;
    FixedVector3 input;
    FixedVector3 expected;
  };
  // The expected raws are truncated: 0.6 * 65536 = 39321.6, a third is 21845.3, 1/sqrt(2) is
  // 46340.95 and 1/sqrt(3) is 37837.2. The tiny inputs show that precision does not depend on the
  // vector's scale.
  const Case cases[] = {
      {"the zero vector stays zero", V3(0, 0, 0), V3(0, 0, 0)},
      {"3-4-5 truncates 0.6 and 0.8", V3(3 * One, 4 * One, 0), V3(39321, 52428, 0)},
      {"1-2-2 gives thirds", V3(One, 2 * One, -2 * One), V3(21845, 43690, -43690)},
      {"the shortest vector on an axis is a unit", V3(0, -1, 0), V3(0, -One, 0)},
      {"the shortest diagonal keeps full precision", V3(1, 1, 0), V3(46340, 46340, 0)},
      {"MinValue on an axis, whose square needs 127 bits", V3(MinRaw, 0, 0), V3(-One, 0, 0)},
      {"MaxValue on every axis", V3(MaxRaw, MaxRaw, MaxRaw), V3(37837, 37837, 37837)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Normalized(c.input), c.expected) << c.why;
    FixedVector3 inPlace = c.input;
    // The in-place form has to agree with the free function on every row.
    inPlace.Normalize();
    EXPECT_EQ(inPlace, c.expected) << c.why << " (in place)";
  }
  FixedVector2 flat = V2(-3 * One, 4 * One);
  flat.Normalize();
  EXPECT_EQ(flat, V2(-39321, 52428));
  EXPECT_EQ(Normalized(FixedVector2::Zero()), FixedVector2::Zero());
}

TEST(FixedVectorRotate, StaysWithinItsBound) {
  std::mt19937_64 generator(13);
  for (int i = 0; i < 100000; ++i) {
    // Board-sized vectors (up to 2^10 units) and angles of a few turns either way.
    const FixedVector2 v = V2(static_cast<std::int64_t>(generator() % (1u << 27)) - (1 << 26),
                              static_cast<std::int64_t>(generator() % (1u << 27)) - (1 << 26));
    // Twice pi is one turn, so the angle runs from two turns clockwise to two turns
    // counter-clockwise.
    const std::int64_t angleRaw = static_cast<std::int64_t>(generator() % (8 * 205887)) - 4 * 205887;
    const long double angle = static_cast<long double>(angleRaw) / 65536.0L;
    const long double x = v.X.Raw, y = v.Y.Raw;
    const long double exactX = x * std::cos(angle) - y * std::sin(angle);
    const long double exactY = x * std::sin(angle) + y * std::cos(angle);
    // Half a raw covers rounding to nearest, and the rest grows with the vector. At the largest
    // components, 2^26 raws each, it is about 40 raws, or 0.0006 of a unit.
    const long double bound = 0.5L + 3e-7L * (std::fabs(x) + std::fabs(y));
    const FixedVector2 r = Rotate(v, Raw(angleRaw));
    ASSERT_LE(std::fabs(r.X.Raw - exactX), bound) << i;
    ASSERT_LE(std::fabs(r.Y.Raw - exactY), bound) << i;
  }
  // The raw pi/2 falls 0.71 raw short of the true one, so x keeps 0.71 raw, rounded to 1.
  EXPECT_EQ(Rotate(V2(One, 0), Raw(102943)), V2(1, One)) << "a quarter turn counter-clockwise";
  // Cosine is even and sine is odd, so turning the other way flips y and leaves the leftover raw
  // in x.
  EXPECT_EQ(Rotate(V2(One, 0), Raw(-102943)), V2(1, -One));
  EXPECT_EQ(Rotate(V2(2 * One, -One), FixedPoint::Zero()), V2(2 * One, -One)) << "no turn, no change";
}

}  // namespace
}  // namespace lockstep
