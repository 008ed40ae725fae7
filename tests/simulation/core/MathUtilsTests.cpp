/*
 * Checks the MathUtils functions in three ways: exact raw fixed-point results, double-precision
 * recomputation within a tolerance, and pinned values for known seeds. Functions that draw random
 * numbers are tested by copying the frame's generator before the call, repeating the expected
 * draws on the copy and comparing the final states, which fixes both the number and the order of
 * draws. The copy has to be taken first, since most calls advance the frame's generator. The group
 * function is the exception: it must leave that generator unchanged.
 */
#include "simulation/core/MathUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <set>
#include <vector>

#include "platform/lockstep/FrameRandom.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"

namespace sim {
namespace {

using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::FrameRandom;

// One whole unit is raw 65536, so raw values in the tests are 65536ths: raw 4096 is 1/16.
constexpr std::int64_t One = FixedPoint::One;

FixedPoint Raw(std::int64_t raw) { return FixedPoint::FromRaw(raw); }
FixedPoint Int(std::int64_t value) { return FixedPoint::FromInt(value); }
// Meant for comparisons with a tolerance. Tests of rounding compare raw values instead, because a
// one-unit error of 1/65536 would disappear in the 1e-3 and 1e-4 margins.
double ToDouble(FixedPoint v) { return static_cast<double>(v.Raw) / static_cast<double>(One); }

// Compares both state words. Since a draw moves the state on, a match after replayed draws also
// shows that no additional draw was made.
bool SameState(const FrameRandom& a, const FrameRandom& b) { return a.State0 == b.State0 && a.State1 == b.State1; }

class MathUtilsTest : public ::testing::Test {
 protected:
  MathUtilsTest() : context_(RuntimeConfig{}, std::vector<SystemPtr>{}), frame_(context_) {}

  // Returns a reference into the frame, so Seed changes what the functions under test draw from,
  // while "FrameRandom replay = Rng()" makes an independent copy.
  FrameRandom& Rng() { return frame_.Globals().RngSession; }
  void Seed(std::uint64_t seed) { Rng() = FrameRandom::FromSeed(seed); }

  std::vector<std::int32_t> Values(lockstep::FrameList<std::int32_t>& list) {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
  }

  // context_ has to stay declared before frame_, which is constructed from it and is destroyed
  // before it.
  SimulationContext context_;
  Frame frame_;
};

// --- random numbers ---------------------------------------------------------------------------

TEST_F(MathUtilsTest, RandomNumbersAreOneInclusiveDrawOfTheFrameGenerator) {
  Seed(11);
  // The calls below must stay in step with the replay: both sides draw once per line, so leaving
  // out one side would misalign the rest.
  FrameRandom replay = Rng();
  EXPECT_EQ(MathUtils::GetRandomNumber(frame_, Int(-3), Int(4)), replay.Next(Int(-3), Int(4)));
  EXPECT_EQ(MathUtils::GetRandomNumber01(frame_), replay.Next01());
  EXPECT_EQ(MathUtils::GetRandomNumber(frame_, -3, 4), replay.NextInclusive(-3, 4));
  EXPECT_TRUE(SameState(Rng(), replay)) << "each form draws exactly once";

  // Both ends come up: a two-value span shows an exclusive bound at once.
  std::set<std::int32_t> ints;
  std::set<std::int64_t> fixed;
  std::set<std::int64_t> unit;
  for (int i = 0; i < 200; ++i) {
    ints.insert(MathUtils::GetRandomNumber(frame_, 5, 6));
    fixed.insert(MathUtils::GetRandomNumber(frame_, Raw(7), Raw(8)).Raw);
    const FixedPoint u = MathUtils::GetRandomNumber01(frame_);
    ASSERT_GE(u.Raw, 0);
    ASSERT_LE(u.Raw, One);
  }
  EXPECT_EQ(ints, (std::set<std::int32_t>{5, 6}));
  EXPECT_EQ(fixed, (std::set<std::int64_t>{7, 8}));
}

// --- geometry ---------------------------------------------------------------------------------

TEST(MathUtils, ClosestPointOnLineSegment) {
  // The point is flat while the segment ends carry a z, as in the function's signature. The
  // projection is t = (p - a) . (b - a) / |b - a|^2, limited to 0 to 1; in the diagonal case that
  // is 8 / 32 = 0.25, and 1 + 0.25 x 4 = 2.
  struct Case {
    const char* why;
    FixedVector2 p;
    FixedVector3 a;
    FixedVector3 b;
    FixedVector2 expected;
  };
  const Case cases[] = {
      {"a point beside the middle projects onto it", {Int(2), Int(5)}, {Int(0), Int(0), Int(0)}, {Int(4), Int(0), Int(0)},
       {Int(2), Int(0)}},
      {"before a, t clamps to 0", {Int(-3), Int(1)}, {Int(0), Int(0), Int(0)}, {Int(4), Int(0), Int(0)},
       {Int(0), Int(0)}},
      {"past b, t clamps to 1", {Int(9), Int(-1)}, {Int(1), Int(1), Int(0)}, {Int(3), Int(3), Int(0)}, {Int(3), Int(3)}},
      {"the z of a and b plays no part", {Int(2), Int(5)}, {Int(0), Int(0), Int(100)}, {Int(4), Int(0), Int(-7)},
       {Int(2), Int(0)}},
      {"a zero-length segment gives a", {Int(5), Int(5)}, {Int(1), Int(2), Int(3)}, {Int(1), Int(2), Int(9)},
       {Int(1), Int(2)}},
      {"t = 3 / 9 truncates to raw 21845, and t x 3 floors to raw 65535", {Int(1), Int(5)}, {Int(0), Int(0), Int(0)},
       {Int(3), Int(0), Int(0)}, {Raw(65535), Int(0)}},
      {"a diagonal segment from a non-zero start", {Int(0), Int(4)}, {Int(1), Int(1), Int(0)}, {Int(5), Int(5), Int(0)},
       {Int(2), Int(2)}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MathUtils::ClosestPointOnLineSegment(c.p, c.a, c.b), c.expected) << c.why;
  }
}

// Only y is scaled; x passes through. Flooring makes the result uneven around zero: raw -1 stays
// -1, while raw 1 would become 0.
TEST(MathUtils, ApplyGamePerspectiveScalesYByThreeQuarters) {
  EXPECT_EQ(MathUtils::ApplyGamePerspective({Int(2), Int(-4)}), (FixedVector2{Int(2), Int(-3)}));
  EXPECT_EQ(MathUtils::ApplyGamePerspective({Raw(-1), Raw(-1)}), (FixedVector2{Raw(-1), Raw(-1)}))
      << "the product floors: -0.75 raw becomes -1";
}

// The arguments are value, high, low, unlike std::clamp, which takes low before high and has
// undefined behaviour for crossed bounds. The last two cases fix the order of the tests, so
// std::clamp cannot simply replace this function.
TEST(MathUtils, ClampTestsTheHighBoundFirst) {
  struct Case {
    const char* why;
    std::int32_t value, high, low, expected;
  };
  constexpr Case cases[] = {
      {"above high", 5, 3, 0, 3},
      {"below low", -1, 3, 0, 0},
      {"inside", 2, 3, 0, 2},
      {"on the bounds", 3, 3, 0, 3},
      {"crossed bounds: above high wins over below low", 3, 2, 4, 2},
      {"crossed bounds: not above high, then below low", 1, 2, 4, 4},
  };
  for (const Case& c : cases) EXPECT_EQ(MathUtils::Clamp(c.value, c.high, c.low), c.expected) << c.why;
}

// The height comes before the width in the arguments, as the calls with 4 and 6 further down show
// for half-axes 2 and 3.
TEST(MathUtils, EllipseGetPointOfDegreeWithWholeDegrees) {
  EXPECT_EQ(MathUtils::EllipseGetPointOfDegree(90, Int(2), Int(2), FixedVector3{Int(0), Int(0), Int(5)}),
            (FixedVector3{Int(1), Int(0), Int(0)}))
      << "90 degrees is angle 0: the point (w / 2, 0), the centre's z dropped";

  struct Case {
    const char* why;
    std::int32_t degree;
  };
  // Half-axes 3 (width 6) along x and 2 (height 4) along y. The angle is (degree - 90) x raw 1143,
  // a little below a degree (1143.77 raw): 0 degrees is close to the lowest point, not on it.
  constexpr Case cases[] = {
      {"0 degrees is near the lowest point", 0},
      {"45 degrees", 45},
      {"180 degrees is near the highest point", 180},
      {"270 degrees is near the left end", 270},
      {"angles past a turn are not reduced before the product", 450},
      {"negative angles", -30},
  };
  const FixedVector3 center{Int(10), Int(-4), Int(7)};
  for (const Case& c : cases) {
    const FixedVector3 p = MathUtils::EllipseGetPointOfDegree(c.degree, Int(4), Int(6), center);
    // The expected angle uses the truncated factor 1143 too. For 450 degrees it is 360 x 1143 =
    // 411480 raw, about 0.0045 radians short of a full turn, which moves y by about 0.009.
    // Reducing 450 to 90 first would give y = -4 and miss the 1e-4 tolerance.
    const double radians = (c.degree - 90) * 1143.0 / One;
    EXPECT_NEAR(ToDouble(p.X), 10.0 + 3.0 * std::cos(radians), 1e-4) << c.why;
    EXPECT_NEAR(ToDouble(p.Y), -4.0 + 2.0 * std::sin(radians), 1e-4) << c.why;
    EXPECT_EQ(p.Z, FixedPoint::Zero()) << c.why;
  }
  EXPECT_EQ(MathUtils::EllipseGetPointOfDegree(90, Int(2), Raw(3), FixedVector3{}).X, Raw(1))
      << "width x 0.5 is a floored product";
}

// The type of the first argument selects the overload, and the two scale differently: whole
// degrees multiply the axis by 0.5, a fixed-point angle by raw 3275, about 0.05. With width 10, 90
// gives an x offset of 5 and Int(90) one of about 0.5.
TEST(MathUtils, EllipseGetPointOfDegreeWithAFixedPointAngleUsesTheSmallAxisFactor) {
  const FixedVector3 center{Int(1), Int(2), Int(3)};
  // At 90 degrees cos is exactly 1: the x offset is width x raw 3275 itself (0.05 would be raw 3277).
  const FixedVector3 right = MathUtils::EllipseGetPointOfDegree(Int(90), Int(20), Int(10), center);
  EXPECT_EQ(right, (FixedVector3{Int(1) + Raw(10 * 3275), Int(2), Int(0)}));

  // The fractional angle goes through one fixed-point product with raw 1143.
  const FixedPoint degree = Raw(45 * One + One / 2);  // 45.5
  const FixedVector3 p = MathUtils::EllipseGetPointOfDegree(degree, Int(20), Int(10), center);
  // The product is computed in fixed point so that its rounding matches the function's: -44.5 x
  // 1143 = -50863.5 raw, which floors to -50864.
  const double radians = static_cast<double>(((degree - Int(90)) * Raw(1143)).Raw) / One;
  EXPECT_NEAR(ToDouble(p.X), 1.0 + std::cos(radians) * (10.0 * 3275 / One), 1e-4);
  EXPECT_NEAR(ToDouble(p.Y), 2.0 + std::sin(radians) * (20.0 * 3275 / One), 1e-4);
  EXPECT_EQ(p.Z, FixedPoint::Zero());
}

TEST(MathUtils, EllipseGetPointOfDegreeTakesTheAxisProductFirst) {
  // Inputs where (axis x factor) x trig and (axis x trig) x factor round apart in both coordinates.
  const FixedVector3 center{Int(1), Int(2), Int(3)};
  // Traced for y: 100000 x 3275 / 65536 floors to 4997, and with a sine close to -1 the result is
  // 131072 - 4997 = 126075. Taking the sine first would floor -4997.25 to -4998 and give 126074.
  EXPECT_EQ(MathUtils::EllipseGetPointOfDegree(Raw(7817), Raw(100000), Raw(100000), center),
            (FixedVector3{Raw(65552), Raw(126075), Raw(0)}))
      << "fixed-point angle: width x raw 3275 first";
  EXPECT_EQ(MathUtils::EllipseGetPointOfDegree(2, Raw(100013), Raw(100013), center),
            (FixedVector3{Raw(67335), Raw(81098), Raw(0)}))
      << "whole degrees: width x 0.5 first";
}

// --- the single-precision start angle ---------------------------------------------------------

TEST(MathUtils, StartAngleMatchesSinglePrecisionArithmetic) {
  struct Case {
    const char* why;
    std::int64_t raw;
    std::int32_t degrees;
  };
  constexpr Case cases[] = {
      {"0", 0, 0},
      {"1 is a whole turn", 65536, 360},
      {"22.5 is a half: to the even 22", 4096, 22},
      {"67.5 is a half: to the even 68", 12288, 68},
      {"just below a half rounds down", 4095, 22},
      {"just above a half rounds up", 4097, 23},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MathUtils::detail::Float32DegreesRoundHalfToEven(Raw(c.raw)), c.degrees) << c.why;
  }

  // Every value a draw can take, against real float arithmetic (round to nearest even throughout).
  for (std::int64_t raw = 0; raw <= One; ++raw) {
    const float product = (static_cast<float>(raw) / 65536.0f) * 360.0f;
    const auto expected = static_cast<std::int32_t>(std::nearbyint(product));
    // ASSERT rather than EXPECT stops at the first wrong value, so a broken rule does not print
    // thousands of failures.
    ASSERT_EQ(MathUtils::detail::Float32DegreesRoundHalfToEven(Raw(raw)), expected) << "raw " << raw;
  }
  // Past one the product needs more than 24 bits and the float rounds it; the emulation follows.
  for (std::int64_t raw = One; raw <= (std::int64_t{1} << 24); raw += 7) {
    const float product = (static_cast<float>(raw) / 65536.0f) * 360.0f;
    const auto expected = static_cast<std::int32_t>(std::nearbyint(product));
    ASSERT_EQ(MathUtils::detail::Float32DegreesRoundHalfToEven(Raw(raw)), expected) << "raw " << raw;
  }
}

// --- random geometry --------------------------------------------------------------------------

TEST_F(MathUtilsTest, RandomPointOnRadiusCircumferenceLiesOnThePerspectiveEllipse) {
  Seed(5);
  for (int i = 0; i < 100; ++i) {
    FrameRandom replay = Rng();
    const FixedVector2 p = MathUtils::RandomPointOnRadiusCircumference(frame_, Int(4));
    const double angle = 2.0 * std::numbers::pi * ToDouble(replay.Next01());
    ASSERT_TRUE(SameState(Rng(), replay)) << "one draw";
    // Radius 4 gives half-axes 4 and 3, because the y coordinate goes through the 0.75 perspective
    // factor. The tolerance absorbs the fixed-point error in the angle and the trigonometry.
    EXPECT_NEAR(ToDouble(p.X), 4.0 * std::cos(angle), 1e-3);
    EXPECT_NEAR(ToDouble(p.Y), 3.0 * std::sin(angle), 1e-3);
  }
}

TEST_F(MathUtilsTest, RandomUniformInsideCircumferenceDrawsDistanceThenAngle) {
  Seed(6);
  const FixedVector2 center{Int(3), Int(-2)};
  for (int i = 0; i < 100; ++i) {
    FrameRandom replay = Rng();
    const FixedVector3 p = MathUtils::RandomUniformInsideCircumference(frame_, Int(5), center, Int(9));
    // The square root spreads the points evenly over the area: a draw of 0.25 gives half the
    // radius, 2.5, and the circle of that radius holds a quarter of the area. The first draw is
    // the distance and the second the angle; swapping them gives other points for the same seed.
    const double e = 5.0 * std::sqrt(ToDouble(replay.Next01()));
    const double angle = 2.0 * std::numbers::pi * ToDouble(replay.Next01());
    ASSERT_TRUE(SameState(Rng(), replay)) << "two draws";
    EXPECT_NEAR(ToDouble(p.X), 3.0 + e * std::cos(angle), 1e-3);
    // No perspective factor here, unlike the circumference function: y uses the full distance. The
    // z in the result is the one passed in.
    EXPECT_NEAR(ToDouble(p.Y), -2.0 + e * std::sin(angle), 1e-3);
    EXPECT_EQ(p.Z, Int(9));
  }
}

TEST_F(MathUtilsTest, FindPositionsInElipseSpreadsPointsFromARandomStartAngle) {
  Seed(8);
  const FixedVector3 center{Int(2), Int(1), Int(6)};
  for (const std::int32_t amount : {1, 3, 7}) {
    FrameRandom replay = Rng();
    const std::vector<FixedVector3> positions =
        MathUtils::FindPositionsInElipse(frame_, center, Int(4), Int(2), amount);
    ASSERT_EQ(positions.size(), static_cast<std::size_t>(amount));
    // The start angle is the first draw, rounded to whole degrees in the way of the
    // single-precision test above. It comes before the loop because the draws for the points
    // follow it.
    const auto start = static_cast<std::int32_t>(std::nearbyint((static_cast<float>(replay.Next01().Raw) / 65536.0f) * 360.0f));
    for (std::int32_t i = 0; i < amount; ++i) {
      // Each point draws its own size between 2 and 4 and uses it as both width and height, hence
      // r / 2 as the radius.
      const double r = 2.0 + 2.0 * ToDouble(replay.Next01());
      // The step is an integer division: 7 points are 360 / 7 = 51 degrees apart, which covers 306
      // degrees from first to last and leaves a gap of 54 before the first.
      const double radians = static_cast<double>(start + i * (360 / amount) - 90) * 1143.0 / One;
      EXPECT_NEAR(ToDouble(positions[static_cast<std::size_t>(i)].X), 2.0 + r / 2 * std::cos(radians), 1e-3) << "amount " << amount << " point " << i;
      EXPECT_NEAR(ToDouble(positions[static_cast<std::size_t>(i)].Y), 1.0 + r / 2 * std::sin(radians), 1e-3) << "amount " << amount << " point " << i;
      EXPECT_EQ(positions[static_cast<std::size_t>(i)].Z, FixedPoint::Zero());
    }
    EXPECT_TRUE(SameState(Rng(), replay)) << "one start draw and one draw per point";
  }

  // With no points to place the result is empty, but the start angle is still drawn. Returning
  // early before that draw would change the random numbers that follow in the simulation.
  for (const std::int32_t amount : {0, -2}) {
    FrameRandom replay = Rng();
    EXPECT_TRUE(MathUtils::FindPositionsInElipse(frame_, center, Int(4), Int(2), amount).empty()) << amount;
    (void)replay.NextU64();
    EXPECT_TRUE(SameState(Rng(), replay)) << "only the start draw for amount " << amount;
  }
}

// Pins the exact values and the order of draws of the random-geometry functions for one seed.
TEST_F(MathUtilsTest, GoldenDrawSequence) {
  // The calls below make 1, 2, 4, 1 and 1 draws, nine together. They share one generator, so an
  // additional draw or a changed order in an early call alters the results after it and the final
  // state words.
  Seed(20240601);
  const FixedVector2 onCircle = MathUtils::RandomPointOnRadiusCircumference(frame_, Int(2));
  const FixedVector3 inside = MathUtils::RandomUniformInsideCircumference(frame_, Int(3), {Int(1), Int(-1)}, Int(5));
  const std::vector<FixedVector3> spread = MathUtils::FindPositionsInElipse(frame_, {Int(1), Int(2), Int(3)}, Int(4), Int(2), 3);
  const std::int32_t die = MathUtils::GetRandomNumber(frame_, 1, 6);
  const FixedPoint fraction = MathUtils::GetRandomNumber(frame_, Int(-1), Int(1));

  EXPECT_EQ(onCircle, (FixedVector2{Raw(106070), Raw(-57750)}));
  EXPECT_EQ(inside, (FixedVector3{Raw(75697), Raw(-20450), Int(5)}));
  EXPECT_EQ(spread, (std::vector<FixedVector3>{{Raw(-25994), Raw(137674), Raw(0)},
                                               {Raw(98017), Raw(63844), Raw(0)},
                                               {Raw(110974), Raw(197688), Raw(0)}}));
  EXPECT_EQ(die, 3);
  EXPECT_EQ(fraction, Raw(-21869));
  EXPECT_EQ(Rng().State0, 10005677695360781304ull);
  EXPECT_EQ(Rng().State1, 17261585515659291421ull);

  // Many more calls, folded into one digest: a change in rounding order shows in a few of them.
  std::uint64_t digest = 0;
  // The multiplication before the addition makes the digest depend on the order of the values.
  // Unsigned arithmetic wraps, and negative raws convert modulo 2^64, so both steps are well
  // defined.
  const auto fold = [&digest](FixedPoint v) { digest = digest * 1099511628211ull + static_cast<std::uint64_t>(v.Raw); };
  // The radii grow by odd raw steps, so they are mostly not whole units and the products have
  // fractions to round. Each pass folds eight coordinates, 1600 in all.
  for (int i = 0; i < 200; ++i) {
    const FixedVector2 a = MathUtils::RandomPointOnRadiusCircumference(frame_, Raw(7 * One + i * 977));
    const FixedVector3 b = MathUtils::RandomUniformInsideCircumference(frame_, Raw(5 * One + i * 613), {}, {});
    fold(a.X);
    fold(a.Y);
    fold(b.X);
    fold(b.Y);
    for (const FixedVector3& p : MathUtils::FindPositionsInElipse(frame_, {}, Raw(9 * One + i * 331), Int(1), 2)) {
      fold(p.X);
      fold(p.Y);
    }
  }
  EXPECT_EQ(digest, 6711897993788680627ull);
}

// The one place where single precision differs from rounding halves up: a start draw that lands on
// a half with an even whole part, such as 22.5 degrees (raw 4096), starts at 22, not 23.
TEST_F(MathUtilsTest, FindPositionsInElipseRoundsAStartAngleHalfToEven) {
  // About 4 draws in 65537 land there: search the seeds for one.
  std::uint64_t seed = 1;
  for (; seed < 1'000'000; ++seed) {
    FrameRandom probe = FrameRandom::FromSeed(seed);
    const float product = (static_cast<float>(probe.Next01().Raw) / 65536.0f) * 360.0f;
    // Halves arise at odd multiples of raw 4096: 22.5, 67.5, 112.5 and so on up to 337.5.
    // Half-to-even and half-up disagree only where the whole part is even, at 22.5, 112.5, 202.5
    // and 292.5, which are the four draws mentioned above.
    if (std::nearbyint(product) != std::floor(product + 0.5f)) break;
  }
  // If the search finds nothing, seed ends at 1,000,000 and the test fails here instead of passing
  // with an angle that does not tell the two roundings apart.
  ASSERT_LT(seed, 1'000'000u);
  Seed(seed);
  FrameRandom replay = Rng();
  const float product = (static_cast<float>(replay.Next01().Raw) / 65536.0f) * 360.0f;
  const auto start = static_cast<std::int32_t>(std::nearbyint(product));
  // Repeats the size draw in fixed point, so the comparison below can be exact. The start draw
  // above has to be taken from the replay first.
  const FixedPoint r = Int(2) + (Int(4) - Int(2)) * replay.Next01();
  const FixedVector3 center{Int(1), Int(1), Int(0)};
  const std::vector<FixedVector3> positions = MathUtils::FindPositionsInElipse(frame_, center, Int(4), Int(2), 1);
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0], MathUtils::EllipseGetPointOfDegree(start, r, r, center)) << "start " << start << " from " << product;
}

// --- runs of consecutive numbers --------------------------------------------------------------

class GroupsTest : public MathUtilsTest {
 protected:
  // The members are initialised in declaration order: the list pointers must be allocated before
  // they can be resolved, so they are declared ahead of the two lists.
  GroupsTest()
      : valuesPtr_(frame_.Heap().AllocateList<std::int32_t>(8)),
        offsetsPtr_(frame_.Heap().AllocateList<std::int32_t>(8)),
        values_(frame_.Heap().ResolveList(valuesPtr_)),
        offsets_(frame_.Heap().ResolveList(offsetsPtr_)) {}

  // Leaves stale entries in both lists, which every call must clear.
  std::int32_t Run(std::int32_t min, std::int32_t max, std::int32_t n, std::int32_t groupSize) {
    values_.Add(-99);
    offsets_.Add(-99);
    MathUtils::GetNGroupsOfRandomConsecutiveNumbers(frame_, min, max, n, groupSize, values_, offsets_);
    // n is passed on by reference and may be lowered by the call. The caller's argument stays as
    // it was, and the returned value is the number of runs really placed, for example 3 for a
    // request of 4.
    return n;
  }

  lockstep::ListPtr<std::int32_t> valuesPtr_;
  lockstep::ListPtr<std::int32_t> offsetsPtr_;
  lockstep::FrameList<std::int32_t> values_;
  lockstep::FrameList<std::int32_t> offsets_;
};

TEST_F(GroupsTest, OutcomesThatLeaveNoChoice) {
  constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* why;
    std::int32_t min, max, n, groupSize;
    std::int32_t expectedN;
    std::vector<std::int32_t> values;
    std::vector<std::int32_t> offsets;
  };
  // The number of slots is the count of numbers minus n x (groupSize - 1). For 0 to 8 that is 9 -
  // 3 x 2 = 3 slots for 3 runs, so a single choice remains for any generator state. The row ending
  // at Max covers a range where max + 1 has no 32-bit value.
  const Case cases[] = {
      {"as many slots as runs: 0-2, 3-5, 6-8", 0, 8, 3, 3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 3, 6}},
      {"negative bounds", -10, -2, 3, 3, 3, {-10, -9, -8, -7, -6, -5, -4, -3, -2}, {0, 3, 6}},
      {"group size 1 taking every number", -3, 2, 6, 1, 6, {-3, -2, -1, 0, 1, 2}, {0, 1, 2, 3, 4, 5}},
      {"the top of the 32-bit range", Max - 5, Max, 2, 3, 2, {Max - 5, Max - 4, Max - 3, Max - 2, Max - 1, Max}, {0, 3}},
      {"an empty range gives no runs", 5, 4, 2, 1, 0, {}, {}},
      {"a group size of 0 gives no runs", 0, 9, 2, 0, 0, {}, {}},
      {"a group wider than the range gives no runs", 0, 1, 1, 3, 0, {}, {}},
  };
  for (const Case& c : cases) {
    const FrameRandom before = Rng();
    EXPECT_EQ(Run(c.min, c.max, c.n, c.groupSize), c.expectedN) << c.why;
    EXPECT_EQ(Values(values_), c.values) << c.why;
    EXPECT_EQ(Values(offsets_), c.offsets) << c.why;
    EXPECT_TRUE(SameState(Rng(), before)) << c.why;
  }
}

TEST_F(GroupsTest, RunsNeverOverlapAndEveryChoiceComesUp) {
  // 0 to 9 in runs of 3: slots = 10 - 3 x 2 = 4, three distinct slots out of 0 to 3.
  std::map<std::vector<std::int32_t>, int> seen;
  for (std::uint64_t seed = 1; seed <= 400; ++seed) {
    // A new seed for each round is needed because the function does not advance the frame's
    // generator: with one seed the 400 calls would return the same runs.
    Seed(seed);
    ASSERT_EQ(Run(0, 9, 3, 3), 3);
    // Offsets index into the flat values list: run k starts at k x groupSize, here 0, 3 and 6.
    ASSERT_EQ(Values(offsets_), (std::vector<std::int32_t>{0, 3, 6}));
    const std::vector<std::int32_t> values = Values(values_);
    ASSERT_EQ(values.size(), 9u);
    std::vector<std::int32_t> slots;
    for (std::int32_t k = 0; k < 3; ++k) {
      const std::int32_t start = values[static_cast<std::size_t>(k) * 3];
      for (std::int32_t j = 1; j < 3; ++j) ASSERT_EQ(values[static_cast<std::size_t>(k * 3 + j)], start + j);
      // Pick k starts at min + slot + k x (groupSize - 1).
      slots.push_back(start - k * 2);
    }
    ASSERT_TRUE(std::is_sorted(slots.begin(), slots.end()));
    ASSERT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end()) << "distinct slots";
    ASSERT_GE(slots.front(), 0);
    ASSERT_LE(slots.back(), 3);
    ++seen[slots];
  }
  // Choosing three of four slots leaves four possibilities. The limit of 60 is more than four
  // standard deviations, of about 8.7 each, below the mean of 100, and the fixed seeds make the
  // outcome the same on each run.
  ASSERT_EQ(seen.size(), 4u) << "each of the four choices of three slots out of four";
  for (const auto& [slots, count] : seen) EXPECT_GT(count, 60) << "about 100 of 400 each";

  // n 4 does not fit: lowered to 3.
  EXPECT_EQ(Run(0, 9, 4, 3), 3);
  EXPECT_EQ(values_.Count(), 9);
}

TEST_F(GroupsTest, DrawsOnACopySoRepeatedCallsAgreeAndTheTemporaryListIsFreed) {
  Seed(77);
  const FrameRandom before = Rng();
  ASSERT_EQ(Run(0, 40, 4, 2), 4);
  const std::vector<std::int32_t> first = Values(values_);
  // A copy of the whole heap, not a reference, so the comparison after the second call sees any
  // block that was left allocated or placed elsewhere.
  const lockstep::FrameHeap heapAfterFirst = frame_.Heap();

  std::int32_t n = 4;
  // Called directly instead of through Run, which would add stale entries to both lists. Between
  // the heap copy and the comparison only the function itself touches the heap.
  MathUtils::GetNGroupsOfRandomConsecutiveNumbers(frame_, 0, 40, n, 2, values_, offsets_);
  EXPECT_EQ(n, 4);
  EXPECT_EQ(Values(values_), first);
  EXPECT_TRUE(SameState(Rng(), before)) << "the frame's generator does not advance";
  EXPECT_TRUE(frame_.Heap() == heapAfterFirst) << "the temporary list is freed and its block reused";

  // The picks are a partial Fisher-Yates draw over the slots: j in [index, slots), upper bound excluded.
  constexpr std::int32_t Slots = 41 - 4 * 1;
  // The range 0 to 40 has 41 numbers, and four runs of two take away 4 x 1, which leaves 37 slots.
  // The array starts as the identity, so each swap picks a slot not picked before.
  std::vector<std::int32_t> picks(Slots);
  for (std::int32_t s = 0; s < Slots; ++s) picks[static_cast<std::size_t>(s)] = s;
  FrameRandom replay = before;
  for (std::int32_t index = 0; index < 4; ++index) {
    std::swap(picks[static_cast<std::size_t>(index)], picks[static_cast<std::size_t>(replay.Next(index, Slots))]);
  }
  // Only the first four entries are picks, and they are sorted before the runs are placed. Adding
  // k then keeps neighbours apart: picks 5 and 6 become starts 5 and 7, so the runs are 5-6 and
  // 7-8. Unsorted picks could overlap.
  std::sort(picks.begin(), picks.begin() + 4);
  std::vector<std::int32_t> expected;
  for (std::int32_t k = 0; k < 4; ++k) {
    const std::int32_t start = picks[static_cast<std::size_t>(k)] + k;
    expected.push_back(start);
    expected.push_back(start + 1);
  }
  EXPECT_EQ(first, expected);
}

}  // namespace
}  // namespace sim
