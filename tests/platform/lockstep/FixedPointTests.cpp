/*
 * Pins the arithmetic of a signed 64-bit fixed-point number with 16 fraction bits, down to the
 * last raw step. Tables of raw inputs and expected results drive the tests: values are built with
 * FromRaw and compared through Raw as integers, so no tolerance can hide a change of rounding. The
 * rounding differs by operation: products floor, while quotients and conversions from float
 * truncate toward zero. Edge rows cover zero divisors, which give zero, and values at both ends of
 * the 64-bit range.
 */
#include "platform/lockstep/FixedPoint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/lockstep/Log.h"

namespace lockstep {
namespace {

// The raw value of 1.0, which is 2^16: 0.2 * 65536 = 13107.2, hence the raw 13107 in the tables
// below.
constexpr std::int64_t One = FixedPoint::One;
constexpr std::int64_t MaxRaw = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t MinRaw = std::numeric_limits<std::int64_t>::min();

// Operands and result are raw values. The integer division table reads b as a plain integer
// divisor instead.
struct BinaryCase {
  const char* why;
  std::int64_t a;
  std::int64_t b;
  std::int64_t expected;
};

// The product of the raws carries 32 fraction bits, so 16 are shifted away, which floors. Example:
// -13107 * 13107 = -171793449, and divided by 65536 that is -2621.36, so the result is -2622,
// while the positive product gives 2621. 100000 squared has a raw product near 4.3e19, past 64
// bits, though the result fits.
TEST(FixedPointArithmetic, ProductIsThe128BitProductFlooredBy16Bits) {
  constexpr BinaryCase cases[] = {
      {"whole numbers", 3 * One, 4 * One, 12 * One},
      {"1.2 x 3 keeps the raw definition of 1.2", 78643, 3 * One, 235929},
      {"a positive remainder is dropped", 1, One / 2, 0},
      {"a negative remainder rounds toward minus infinity, not zero", -1, One / 2, -1},
      {"negative times negative", -3 * One / 2, -3 * One / 2, 9 * One / 4},
      {"0.2 squared floors", 13107, 13107, 2621},
      {"-0.2 x 0.2 floors away from zero", -13107, 13107, -2622},
      {"operands whose raw product overflows 64 bits", 100000 * One, 100000 * One, 10000000000 * One},
      {"a large negative product stays exact", -2000000 * One, 3000000 * One, -6000000000000 * One},
  };
  for (const BinaryCase& c : cases) {
    EXPECT_EQ((FixedPoint::FromRaw(c.a) * FixedPoint::FromRaw(c.b)).Raw, c.expected) << c.why;
    // Flooring is applied once to the whole product, so swapping the operands must give the same
    // raw.
    EXPECT_EQ((FixedPoint::FromRaw(c.b) * FixedPoint::FromRaw(c.a)).Raw, c.expected) << c.why << " (commuted)";
  }
}

// The numerator is shifted up by 16 bits before the division, which keeps the fraction: 65536 *
// 65536 / 196608 = 21845.33, cut to 21845. Unlike the product this truncates, so one third and
// minus one third differ in sign alone.
TEST(FixedPointArithmetic, QuotientIsTheShiftedNumeratorTruncatedTowardZero) {
  constexpr BinaryCase cases[] = {
      {"whole numbers", 12 * One, 4 * One, 3 * One},
      {"one third truncates", One, 3 * One, 21845},
      {"minus one third truncates toward zero, not down", -One, 3 * One, -21845},
      {"negative denominator", One, -3 * One, -21845},
      {"both negative", -One, -3 * One, 21845},
      {"a tiny quotient truncates to zero", 1, 3 * One, 0},
      {"a numerator whose shift overflows 64 bits", 100000000000 * One, 2 * One, 50000000000 * One},
      {"division by raw zero gives zero", 5 * One, 0, 0},
      {"division of a negative by raw zero gives zero", -5 * One, 0, 0},
      {"division by the smallest value scales up exactly", 3, 1, 3 * One},
  };
  for (const BinaryCase& c : cases) {
    EXPECT_EQ((FixedPoint::FromRaw(c.a) / FixedPoint::FromRaw(c.b)).Raw, c.expected) << c.why;
  }
}

// No shift takes place here: the raw is divided by the integer itself, and a remainder of two raws
// is already a raw. For MinRaw / -1 the true quotient is 2^63, one more than the type holds, so
// the wrapped result is MinRaw again.
TEST(FixedPointArithmetic, IntegerScalingAndRemainderWorkOnRawValues) {
  constexpr BinaryCase divisions[] = {
      {"truncates toward zero", -7, 2, -3},
      {"zero divisor gives zero", 7, 0, 0},
      {"MinValue / -1 wraps instead of trapping", MinRaw, -1, MinRaw},
  };
  // The divisor stays a bare integer, which picks the integer overload; wrapped in FromRaw it
  // would be divided as a fixed-point number and scaled by 65536.
  for (const BinaryCase& c : divisions) EXPECT_EQ((FixedPoint::FromRaw(c.a) / c.b).Raw, c.expected) << c.why;

  constexpr BinaryCase remainders[] = {
      {"sign follows the dividend", -7 * One, 2 * One, -One},
      {"a negative divisor does not change the sign", 7 * One, -2 * One, One},
      {"fractional divisor", 5 * One / 2, One, One / 2},
      {"zero divisor gives zero", 7, 0, 0},
      {"MinValue % -1 gives zero instead of trapping", MinRaw, -1, 0},
  };
  for (const BinaryCase& c : remainders) {
    EXPECT_EQ((FixedPoint::FromRaw(c.a) % FixedPoint::FromRaw(c.b)).Raw, c.expected) << c.why;
  }

  EXPECT_EQ((FixedPoint::FromRaw(78643) * 3).Raw, 235929) << "integer scaling has no rounding";
  EXPECT_EQ((-2 * FixedPoint::FromRaw(13107)).Raw, -26214);
}

// The input is raw, but the five results are whole numbers, not raws; the test multiplies them by
// One for the forms that return a FixedPoint.
struct RoundCase {
  const char* why;
  std::int64_t raw;
  std::int64_t floor;
  std::int64_t ceil;
  std::int64_t roundHalfUp;
  std::int64_t roundHalfEven;
  std::int64_t truncated;
};

// Half up means the floor of the value plus a half, so -2.5 goes to -2 and not to -3. Half to even
// picks the even neighbour on an exact tie alone: one raw below a half gives 0 in both modes.
TEST(FixedPointRounding, EveryModeOnHalvesNegativesAndEdges) {
  constexpr RoundCase cases[] = {
      {"2.5: half up goes to 3, half even to 2", 5 * One / 2, 2, 3, 3, 2, 2},
      {"-2.5: half up goes to -2, half even to -2", -5 * One / 2, -3, -2, -2, -2, -2},
      {"3.5: both go to 4", 7 * One / 2, 3, 4, 4, 4, 3},
      {"-3.5: half up to -3, half even to -4", -7 * One / 2, -4, -3, -3, -4, -3},
      {"0.5", One / 2, 0, 1, 1, 0, 0},
      {"-0.5", -One / 2, -1, 0, 0, 0, 0},
      {"just below a half", One / 2 - 1, 0, 1, 0, 0, 0},
      {"just above minus a half", -One / 2 + 1, -1, 0, 0, 0, 0},
      {"the smallest negative value", -1, -1, 0, 0, 0, 0},
      {"a whole number is unchanged", -4 * One, -4, -4, -4, -4, -4},
      {"MaxValue does not overflow in the integer forms", MaxRaw, (MaxRaw >> 16), (MaxRaw >> 16) + 1, (MaxRaw >> 16) + 1,
       (MaxRaw >> 16) + 1, MaxRaw / One},
      {"MinValue", MinRaw, MinRaw >> 16, MinRaw >> 16, MinRaw >> 16, MinRaw >> 16, MinRaw / One},
  };
  for (const RoundCase& c : cases) {
    const FixedPoint v = FixedPoint::FromRaw(c.raw);
    EXPECT_EQ(v.FloorToInt(), c.floor) << c.why;
    EXPECT_EQ(v.CeilToInt(), c.ceil) << c.why;
    EXPECT_EQ(v.RoundToInt(), c.roundHalfUp) << c.why;
    EXPECT_EQ(v.RoundHalfToEvenToInt(), c.roundHalfEven) << c.why;
    EXPECT_EQ(v.AsLong(), c.truncated) << c.why;
    // The ceiling of MaxRaw is 2^47, whose raw would be 2^63 and does not fit, so the forms that
    // return a FixedPoint are left out for this row.
    if (c.raw != MaxRaw) {
      EXPECT_EQ(v.Floor().Raw, c.floor * One) << c.why;
      EXPECT_EQ(v.Ceil().Raw, c.ceil * One) << c.why;
      EXPECT_EQ(v.Round().Raw, c.roundHalfUp * One) << c.why;
      EXPECT_EQ(v.RoundHalfToEven().Raw, c.roundHalfEven * One) << c.why;
    }
  }
}

struct FloatCase {
  const char* why;
  float value;
  std::int64_t raw;
};

// Scaling by 2^16 shifts only a float's exponent, so what is truncated is the float nearest to the
// decimal: 0.05 * 65536 = 3276.8 gives 3276. Range and NaN have to be dealt with before the cast,
// since converting an out-of-range float to an integer is undefined.
TEST(FixedPointConversion, FromFloatTruncatesTheSinglePrecisionProductAndSaturates) {
  const float infinity = std::numeric_limits<float>::infinity();
  const FloatCase cases[] = {
      {"0.2 becomes raw 13107", 0.2f, 13107},
      {"1.2 becomes raw 78643", 1.2f, 78643},
      {"0.05 truncates to 3276; the simulation's 0.05 is the raw literal 3275 instead", 0.05f, 3276},
      {"negative values truncate toward zero", -1.2f, -78643},
      {"below one raw in magnitude gives zero", -0.00001f, 0},
      {"NaN gives zero", std::numeric_limits<float>::quiet_NaN(), 0},
      {"+infinity saturates", infinity, MaxRaw},
      {"-infinity saturates", -infinity, MinRaw},
      {"2^47 scales to exactly 2^63, one past the top", 140737488355328.0f, MaxRaw},
      {"-2^47 scales to exactly -2^63, which fits", -140737488355328.0f, MinRaw},
      {"a huge finite value saturates", 1e30f, MaxRaw},
  };
  for (const FloatCase& c : cases) EXPECT_EQ(FixedPoint::FromFloat(c.value).Raw, c.raw) << c.why;
}

struct TextCase {
  const char* why;
  std::int64_t raw;
  const char* text;
};

// One raw step is 1/65536, which has exactly 16 decimal digits, so every value can be written
// without rounding. For -0.25 the whole part is 0 and carries no sign, so the minus must come from
// the raw.
TEST(FixedPointConversion, ToStringIsTheExactDecimal) {
  constexpr TextCase cases[] = {
      {"zero", 0, "0"},
      {"a half", One / 2, "0.5"},
      {"negative fraction below one keeps its sign", -One / 4, "-0.25"},
      {"the smallest positive value needs all 16 digits", 1, "0.0000152587890625"},
      {"the raw definition of 1.2", 78643, "1.1999969482421875"},
      {"negative with a whole part", -3 * One - One / 2, "-3.5"},
      {"MaxValue", MaxRaw, "140737488355327.9999847412109375"},
      {"MinValue, whose magnitude does not fit 64 bits signed", MinRaw, "-140737488355328"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(FixedPoint::FromRaw(c.raw).ToString(), c.text) << c.why;
    // A log line's argument is written the same way, without the string.
    EXPECT_EQ(fmt::format("[{0}]", FixedPoint::FromRaw(c.raw)), std::string("[") + c.text + "]") << c.why;
  }
}

TEST(FixedPointConstants, RawDefinitionsAndBounds) {
  // The constants are cut, not rounded: pi * 65536 = 205887.4 and pi / 180 * 65536 = 1143.8.
  EXPECT_EQ(FixedPoint::Pi().Raw, 205887);
  EXPECT_EQ(FixedPoint::Deg2Rad().Raw, 1143);
  EXPECT_EQ(FixedPoint::Epsilon().Raw, 1);
  EXPECT_EQ(FixedPoint::UseableMax().AsInt(), 2147483647);
  EXPECT_EQ(FixedPoint::UseableMin().AsInt(), -2147483647);
  EXPECT_EQ(FixedPoint::FromRatio(-1, 3).Raw, -21845);
  // One raw step outside either end is enough to be clamped.
  EXPECT_EQ(Clamp01(FixedPoint::FromRaw(-1)).Raw, 0);
  EXPECT_EQ(Clamp01(FixedPoint::FromRaw(One + 1)).Raw, One);
}

}  // namespace
}  // namespace lockstep
