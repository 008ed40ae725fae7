/*
 * Checks the fixed-point functions against exact integer tests and long double references, with
 * errors counted in raw units of 1/65536. Inputs come from dense sweeps, random values of every
 * magnitude and hand-picked edges; Measure, or a loop in the test, runs the function and its
 * reference on each. Square roots must be the exact floor, while trigonometric and inverse results
 * get a bound that allows for the 0.5 raw that rounding to nearest can cost. Tables of named
 * values pin exact results at clamps, zeros and multiples of pi/2.
 */
#include "platform/lockstep/FixedMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace lockstep {
namespace {

using UInt128 = unsigned __int128;

constexpr std::int64_t One = FixedPoint::One;
constexpr std::int64_t MaxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MinRaw = std::numeric_limits<std::int64_t>::min();

// Dividing by a power of two changes just the exponent, so the scaling adds no rounding to the
// reference input.
long double Real(std::int64_t raw) { return static_cast<long double>(raw) / 65536.0L; }

// |result - exact| in raw units.
long double ErrorInRaw(FixedPoint result, long double exact) {
  // The reference is not rounded to a raw first, so even a correctly rounded result can be 0.5
  // off: 3 against an exact 2.7 counts as 0.3.
  return std::fabs(static_cast<long double>(result.Raw) - exact * 65536.0L);
}

// Raw values of every magnitude: a random bit length, then random bits, then a random sign.
std::vector<std::int64_t> WideRaws(int count, std::uint64_t seed) {
  // The standard fixes this generator's output, so a seed gives the same raws on each run and a
  // reported failure can be repeated.
  std::mt19937_64 generator(seed);
  std::vector<std::int64_t> raws;
  raws.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // With bits from 1 to 63 the shift below is 63 to 1, never the undefined 64, and the magnitude
    // fits a signed value that can be negated. For 3 bits it is 0 to 7. MinRaw can't come out, so
    // tests that want it add it themselves.
    const int bits = 1 + static_cast<int>(generator() % 63);
    const std::uint64_t magnitude = generator() >> (64 - bits);
    const auto raw = static_cast<std::int64_t>(magnitude);
    raws.push_back((generator() & 1) != 0 ? -raw : raw);
  }
  return raws;
}

// Largest error of f against exact over the raws, with the raw where it occurs.
struct WorstError {
  long double error = 0;
  std::int64_t raw = 0;
};

WorstError Measure(const std::vector<std::int64_t>& raws, const std::function<FixedPoint(FixedPoint)>& f,
                   const std::function<long double(long double)>& exact) {
  WorstError worst;
  for (const std::int64_t raw : raws) {
    const long double error = ErrorInRaw(f(FixedPoint::FromRaw(raw)), exact(Real(raw)));
    if (error > worst.error) worst = {error, raw};
  }
  return worst;
}

std::vector<std::int64_t> Sweep(std::int64_t from, std::int64_t to, std::int64_t step) {
  std::vector<std::int64_t> raws;
  // The end is included just when the step lands on it. The step must be positive, and to must lie
  // at least one step below MaxRaw, or the increment overflows.
  for (std::int64_t raw = from; raw <= to; raw += step) raws.push_back(raw);
  return raws;
}

// --- Sqrt ---

bool IsExactFloorRoot(std::int64_t raw, std::int64_t root) {
  // The root of raw / 65536, in raw units, is the root of raw * 65536, so the check needs integers
  // alone. Raw 1 gives target 65536: 256 squared equals it and 257 squared exceeds it, so 256 is
  // right. The target can reach 79 bits, hence the 128-bit type. A negative root becomes a huge
  // unsigned value and fails the first comparison.
  const UInt128 target = UInt128(static_cast<std::uint64_t>(raw)) << 16;
  const UInt128 r = static_cast<std::uint64_t>(root);
  return r * r <= target && (r + 1) * (r + 1) > target;
}

TEST(FixedMathSqrt, IsTheExactFloorOfTheRootEverywhere) {
  std::vector<std::int64_t> raws = Sweep(0, 3 * One, 1);
  // Negatives are folded onto the non-negative range, which the check requires. Adding one before
  // negating sends -1 to 0 and could take even MinRaw without overflow.
  for (std::int64_t raw : WideRaws(200000, 1)) raws.push_back(raw < 0 ? -(raw + 1) : raw);
  // Perfect squares of the shifted value and their neighbours, where a seed or an iteration
  // that stops one step early shows up.
  for (std::uint64_t k = 1; k < (std::uint64_t{1} << 39); k = k * 3 + 1) {
    // With k below 2^39 the square stays below 2^78, so the shifted value is below 2^62 and fits a
    // raw, neighbours included.
    const UInt128 square = UInt128(k) * k;
    const std::int64_t raw = static_cast<std::int64_t>(square >> 16);
    for (std::int64_t d = -1; d <= 1; ++d) raws.push_back(raw + d > 0 ? raw + d : 0);
  }
  for (int bit = 0; bit < 63; ++bit) {
    const std::int64_t power = std::int64_t{1} << bit;
    raws.push_back(power);
    raws.push_back(power - 1);
    raws.push_back(power + 1);
  }
  raws.push_back(MaxRaw);
  for (const std::int64_t raw : raws) {
    ASSERT_TRUE(IsExactFloorRoot(raw, Sqrt(FixedPoint::FromRaw(raw)).Raw)) << "raw " << raw;
  }
}

TEST(FixedMathSqrt, NamedValuesAndNegatives) {
  struct Case {
    const char* why;
    std::int64_t raw;
    std::int64_t expected;
  };
  // In the last row 36864 / 65536 is 0.5625, whose root 0.75 is raw 49152.
  constexpr Case cases[] = {
      {"zero", 0, 0},
      {"a perfect square", 4 * One, 2 * One},
      {"sqrt 2 floors (92681.9)", 2 * One, 92681},
      {"the smallest value has an exact root, 2^-8", 1, 256},
      {"negative gives zero", -4 * One, 0},
      {"MinValue gives zero", MinRaw, 0},
      {"0.75 squared, the range multiplier", 36864, 49152},
  };
  for (const Case& c : cases) EXPECT_EQ(Sqrt(FixedPoint::FromRaw(c.raw)).Raw, c.expected) << c.why;
}

// --- Sin, Cos, Tan ---

TEST(FixedMathTrigonometry, SinAndCosStayWithinTheirBoundOverEveryTurnAndHugeAngles) {
  constexpr long double bound = 0.53L;
  // 205887 is pi in raw units, rounded from 205887.416, so this covers four turns each way. The
  // huge angles added below reach about 2^47 radians, where reducing by that rounded pi would
  // drift by 0.416 raw per half turn.
  std::vector<std::int64_t> raws = Sweep(-8 * 205887, 8 * 205887, 5);
  for (const std::int64_t raw : WideRaws(100000, 2)) raws.push_back(raw);
  raws.push_back(MaxRaw);
  raws.push_back(MinRaw);

  const WorstError sine = Measure(raws, Sin, [](long double x) { return std::sin(x); });
  const WorstError cosine = Measure(raws, Cos, [](long double x) { return std::cos(x); });
  EXPECT_LE(sine.error, bound) << "at raw " << sine.raw;
  EXPECT_LE(cosine.error, bound) << "at raw " << cosine.raw;
}

TEST(FixedMathTrigonometry, SymmetriesAndNamedAnglesAreExact) {
  for (const std::int64_t raw : WideRaws(20000, 3)) {
    if (raw == MinRaw) continue;
    const FixedPoint x = FixedPoint::FromRaw(raw);
    ASSERT_EQ(Sin(-x), -Sin(x)) << "sine is odd at raw " << raw;
    ASSERT_EQ(Cos(-x), Cos(x)) << "cosine is even at raw " << raw;
    // The fixed positive x keeps clear of the negative x axis, where the symmetry breaks: y = 0
    // gives +pi there, and negating y changes nothing.
    ASSERT_EQ(Atan2(-x, FixedPoint::FromRaw(7)), -Atan2(x, FixedPoint::FromRaw(7))) << "atan2 is odd in y";
  }
  struct Case {
    const char* why;
    FixedPoint (*f)(FixedPoint);
    std::int64_t raw;
    std::int64_t expected;
  };
  // Raw 205887 lies 0.416 raw short of pi, so its sine is about 0.416 raw and rounds to 0. Raw
  // 102943 lies 0.708 raw short of pi/2, too little to pull the sine below One.
  const Case cases[] = {
      {"sin 0", Sin, 0, 0},
      {"cos 0", Cos, 0, One},
      {"sin of the raw pi/2", Sin, 102943, One},
      {"sin of the raw pi is below half a raw", Sin, 205887, 0},
      {"cos of the raw pi", Cos, 205887, -One},
      {"cos of the raw 2 pi", Cos, 411774, One},
      {"tan 0", Tan, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.f(FixedPoint::FromRaw(c.raw)).Raw, c.expected) << c.why;
}

TEST(FixedMathTrigonometry, TanStaysWithinItsBoundUpToThePoles) {
  std::vector<std::int64_t> raws = Sweep(-3 * 205887, 3 * 205887, 3);
  // Steps through each raw around the first positive pole, which lies between 102943 and 102944,
  // so the tangent changes sign without being evaluated on the pole itself.
  for (std::int64_t raw = 102943 - 2000; raw <= 102943 + 2000; ++raw) raws.push_back(raw);
  for (const std::int64_t raw : WideRaws(20000, 7)) raws.push_back(raw);
  for (const std::int64_t raw : raws) {
    const long double exact = std::tan(Real(raw));
    // The terms allow for rounding, for an error relative to the result, and for an angle error
    // scaled by the tangent's slope, 1 + tan^2. For a tangent of 1 this gives 0.5304 raw. At raw
    // 102943 the tangent is about 92555, and the last term alone allows about 1.7 million raw on a
    // result of about 6.1 billion.
    const long double bound = 0.5L + 0.03L * std::fabs(exact) + 0.0002L * (1 + exact * exact);
    ASSERT_LE(ErrorInRaw(Tan(FixedPoint::FromRaw(raw)), exact), bound) << "raw " << raw;
  }
}

// --- Inverse functions ---

TEST(FixedMathInverse, Atan2StaysWithinItsBoundForEveryQuadrantAndScale) {
  constexpr long double bound = 0.51L;
  std::vector<std::int64_t> components = {0,        1,          2,          3,         100,        65535,   65536, 65537,
                                          1048583,  2147483647, 2147483648, 4294967297, (std::int64_t{1} << 40) + 3,
                                          std::int64_t{1} << 62, MaxRaw};
  // The count is taken before the loop appends to the same vector, or the loop would never end.
  // Starting at 1 avoids a second zero, and MinRaw is added by itself because it has no positive
  // counterpart. The 30 components make 900 points.
  const std::size_t positives = components.size();
  for (std::size_t i = 1; i < positives; ++i) components.push_back(-components[i]);
  components.push_back(MinRaw);
  std::vector<std::pair<std::int64_t, std::int64_t>> points;
  for (const std::int64_t y : components) {
    for (const std::int64_t x : components) points.emplace_back(y, x);
  }
  const std::vector<std::int64_t> ys = WideRaws(200000, 4);
  const std::vector<std::int64_t> xs = WideRaws(200000, 5);
  for (std::size_t i = 0; i < ys.size(); ++i) points.emplace_back(ys[i], xs[i]);
  // Near the octant and quadrant edges, where the reductions meet.
  for (std::int64_t d = -300; d <= 300; ++d) {
    // Each point is y first, then x. The four lines cross the diagonals at 45 and 135 degrees, the
    // negative x axis and the negative y axis.
    points.emplace_back(One + d, One);
    points.emplace_back(One, -One + d);
    points.emplace_back(d, -One);
    points.emplace_back(-One, d);
  }

  for (const auto& [y, x] : points) {
    const FixedPoint angle = Atan2(FixedPoint::FromRaw(y), FixedPoint::FromRaw(x));
    // Pi is 205887.416 raw, so a result rounded to nearest stays within 205887 either way, even on
    // the negative x axis.
    ASSERT_GE(angle.Raw, -205887) << y << ", " << x;
    ASSERT_LE(angle.Raw, 205887) << y << ", " << x;
    if (y == 0 && x == 0) {
      ASSERT_EQ(angle.Raw, 0) << "the origin has angle zero";
      continue;
    }
    // The angle depends on the ratio alone, so the raws go in without scaling.
    const long double exact = std::atan2(static_cast<long double>(y), static_cast<long double>(x));
    ASSERT_LE(ErrorInRaw(angle, exact), bound) << y << ", " << x;
  }
  EXPECT_EQ(Atan2(FixedPoint::Zero(), FixedPoint::FromInt(-1)).Raw, 205887) << "the negative x axis is +pi, not -pi";
  EXPECT_EQ(Atan2(FixedPoint::FromInt(1), FixedPoint::Zero()).Raw, 102944) << "pi/2 rounds to nearest";
}

TEST(FixedMathInverse, AtanAsinAcosStayWithinTheirBounds) {
  constexpr long double bound = 0.51L;
  std::vector<std::int64_t> wide = Sweep(-20 * One, 20 * One, 7);
  for (const std::int64_t raw : WideRaws(100000, 6)) wide.push_back(raw);
  const WorstError atan = Measure(wide, Atan, [](long double x) { return std::atan(x); });
  EXPECT_LE(atan.error, bound) << "at raw " << atan.raw;

  // Every value of the domain: the derivative is unbounded at the ends.
  const std::vector<std::int64_t> unit = Sweep(-One, One, 1);
  // One raw below 1 the angle already drops by about sqrt(2 / 65536), or 362 raw, so a sparse
  // sweep could miss the steepest part.
  const WorstError asin = Measure(unit, Asin, [](long double x) { return std::asin(x); });
  const WorstError acos = Measure(unit, Acos, [](long double x) { return std::acos(x); });
  EXPECT_LE(asin.error, bound) << "at raw " << asin.raw;
  EXPECT_LE(acos.error, bound) << "at raw " << acos.raw;
}

TEST(FixedMathInverse, AsinAndAcosClampTheirInput) {
  struct Case {
    const char* why;
    FixedPoint (*f)(FixedPoint);
    std::int64_t raw;
    std::int64_t expected;
  };
  // Pi/2 is 102943.708 raw and rounds to 102944, on the negative side to -102944. MinRaw and
  // MaxRaw are included because negating the one or squaring either before the clamp would
  // overflow 64 bits.
  constexpr Case cases[] = {
      {"asin above one is asin 1", Asin, 3 * One / 2, 102944},
      {"asin below minus one is asin -1", Asin, MinRaw, -102944},
      {"acos below minus one is pi", Acos, -2 * One, 205887},
      {"acos above one is zero", Acos, MaxRaw, 0},
      {"acos 0 is pi/2", Acos, 0, 102944},
  };
  for (const Case& c : cases) EXPECT_EQ(c.f(FixedPoint::FromRaw(c.raw)).Raw, c.expected) << c.why;
}

}  // namespace
}  // namespace lockstep
