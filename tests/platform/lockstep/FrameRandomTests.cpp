#include "platform/lockstep/FrameRandom.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

#include "platform/lockstep/BitStream.h"

namespace lockstep {
namespace {

void ExpectSameState(const FrameRandom& actual, const FrameRandom& expected) {
  EXPECT_EQ(actual.State0, expected.State0);
  EXPECT_EQ(actual.State1, expected.State1);
}

// These values pin the generator for ever: every recorded match and every peer depends on them.
TEST(FrameRandomTests, SeedingIsSplitMix64) {
  // splitmix64's published first two outputs for seed 0.
  const FrameRandom random = FrameRandom::FromSeed(0);
  EXPECT_EQ(random.State0, 0xE220A8397B1DCDAFull);
  EXPECT_EQ(random.State1, 0x6E789E6AA1B965F4ull);
}

TEST(FrameRandomTests, GoldenSequenceOfRawDraws) {
  constexpr std::array<std::uint64_t, 8> expected = {
      0xE66AE9EB5B5ACC90ull, 0x0E26ED6A300D2296ull, 0x36F82F98649649D6ull, 0xBCFFC80BF9D857E4ull,
      0x6677A75704ADFDE5ull, 0x23A72E5B8469694Eull, 0x3AFD87A81C623EC1ull, 0x7D5939BE4CB04CB8ull,
  };
  FrameRandom random = FrameRandom::FromSeed(20240601);
  EXPECT_EQ(random.State0, 0x068765767C3CF2F8ull);
  EXPECT_EQ(random.State1, 0xA2539ED8EA3F7E6Bull);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(random.NextU64(), expected[i]) << "draw " << i;
  }
}

// One generator, one draw of each kind in turn: pins how each bounded draw maps the raw output.
TEST(FrameRandomTests, GoldenSequenceOfBoundedDraws) {
  FrameRandom random = FrameRandom::FromSeed(42);
  EXPECT_EQ(random.Next01().Raw, 27112);
  EXPECT_EQ(random.NextInclusive(1, 6), 2);
  EXPECT_EQ(random.Next(0, 10), 2);
  EXPECT_EQ(random.Next(FixedPoint::FromRaw(-163840), FixedPoint::FromRaw(163840)).Raw, -142809);
  EXPECT_EQ(random.NextInclusive(-1000, 1000), -971);
  EXPECT_EQ(random.NextInclusive(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()),
            -1410878414);
  EXPECT_EQ(random.Next(FixedPoint::MinValue(), FixedPoint::MaxValue()).Raw, 3052374092871951502);
  EXPECT_EQ(random.Next01().Raw, 12832);
}

TEST(FrameRandomTests, Next01ReachesBothEndsAndNothingBeyond) {
  FrameRandom random = FrameRandom::FromSeed(7);
  bool sawZero = false;
  bool sawOne = false;
  // Each end has probability 1/65537 per draw; this many draws miss one with odds below e^-60.
  for (int i = 0; i < 4'000'000 && !(sawZero && sawOne); ++i) {
    const std::int64_t raw = random.Next01().Raw;
    ASSERT_GE(raw, 0);
    ASSERT_LE(raw, FixedPoint::One);
    sawZero |= raw == 0;
    sawOne |= raw == FixedPoint::One;
  }
  EXPECT_TRUE(sawZero);
  EXPECT_TRUE(sawOne);
}

// Draws over a small span hit every value and stay inside; catches an exclusive bound that is
// reachable, an inclusive one that is not, and offsets applied with the wrong sign.
TEST(FrameRandomTests, SmallSpansCoverEveryValueUniformly) {
  struct Case {
    const char* why;
    std::int32_t min;
    std::int32_t max;  // the largest value expected
    int kind;          // 0 NextInclusive(min, max), 1 Next(min, max + 1), 2 fixed-point raw Next
  };
  constexpr Case cases[] = {
      {"coin flip includes its upper bound", 0, 1, 0},
      {"die over negative values", -3, 2, 0},
      {"exclusive draw never yields its bound", 0, 1, 1},
      {"exclusive draw over negative values", -7, -2, 1},
      {"fixed-point draw includes both raw ends", -2, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FrameRandom random = FrameRandom::FromSeed(99);
    const int span = c.max - c.min + 1;
    std::array<int, 16> counts{};
    constexpr int drawsPerValue = 20000;
    for (int i = 0; i < span * drawsPerValue; ++i) {
      std::int64_t value = 0;
      if (c.kind == 0) value = random.NextInclusive(c.min, c.max);
      if (c.kind == 1) value = random.Next(c.min, c.max + 1);
      if (c.kind == 2) value = random.Next(FixedPoint::FromRaw(c.min), FixedPoint::FromRaw(c.max)).Raw;
      ASSERT_GE(value, c.min);
      ASSERT_LE(value, c.max);
      ++counts[static_cast<std::size_t>(value - c.min)];
    }
    for (int v = 0; v < span; ++v) {
      EXPECT_NEAR(counts[static_cast<std::size_t>(v)], drawsPerValue, drawsPerValue / 20) << "value " << c.min + v;
    }
  }
}

TEST(FrameRandomTests, FullRangeSpansDoNotOverflow) {
  constexpr std::int32_t intMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t intMax = std::numeric_limits<std::int32_t>::max();
  FrameRandom random = FrameRandom::FromSeed(5);
  bool sawNegative = false;
  bool sawPositive = false;
  for (int i = 0; i < 64; ++i) {
    const std::int32_t value = random.NextInclusive(intMin, intMax);
    sawNegative |= value < 0;
    sawPositive |= value > 0;
  }
  EXPECT_TRUE(sawNegative && sawPositive);

  // The exclusive draw's widest span stops one short of the largest value.
  FrameRandom exclusive = FrameRandom::FromSeed(5);
  for (int i = 0; i < 64; ++i) EXPECT_LT(exclusive.Next(intMin, intMax), intMax);

  // Over the full 64-bit fixed-point span the offset from the minimum is the raw output itself.
  FrameRandom fixed = FrameRandom::FromSeed(5);
  FrameRandom raw = fixed;
  for (int i = 0; i < 8; ++i) {
    const std::uint64_t offset = raw.NextU64();
    EXPECT_EQ(fixed.Next(FixedPoint::MinValue(), FixedPoint::MaxValue()).Raw,
              static_cast<std::int64_t>(offset ^ 0x8000000000000000ull));
  }
}

// Reversed or empty bounds give min and still advance the generator once, like every draw.
TEST(FrameRandomTests, DegenerateBoundsGiveMinAndDrawOnce) {
  struct Case {
    const char* why;
    std::int64_t expected;
    std::int64_t (*draw)(FrameRandom&);
  };
  const Case cases[] = {
      {"inclusive with max below min", 5, [](FrameRandom& r) -> std::int64_t { return r.NextInclusive(5, 3); }},
      {"inclusive with equal bounds", 5, [](FrameRandom& r) -> std::int64_t { return r.NextInclusive(5, 5); }},
      {"exclusive with equal bounds (empty)", 5, [](FrameRandom& r) -> std::int64_t { return r.Next(5, 5); }},
      {"exclusive with max below min", -4, [](FrameRandom& r) -> std::int64_t { return r.Next(-4, -9); }},
      {"fixed point with max below min", 131072,
       [](FrameRandom& r) { return r.Next(FixedPoint::FromInt(2), FixedPoint::FromInt(1)).Raw; }},
      {"fixed point with equal bounds", -65536,
       [](FrameRandom& r) { return r.Next(FixedPoint::FromInt(-1), FixedPoint::FromInt(-1)).Raw; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    FrameRandom random = FrameRandom::FromSeed(3);
    FrameRandom once = random;
    once.NextU64();
    EXPECT_EQ(c.draw(random), c.expected);
    ExpectSameState(random, once);
  }
}

TEST(FrameRandomTests, DrawingOnACopyLeavesTheOriginalUnchanged) {
  FrameRandom original = FrameRandom::FromSeed(11);
  const FrameRandom before = original;
  FrameRandom copy = original;
  const FixedPoint drawnOnCopy = copy.Next01();
  copy.NextInclusive(0, 100);
  ExpectSameState(original, before);
  EXPECT_EQ(original.Next01(), drawnOnCopy);
}

TEST(FrameRandomTests, SerializesBothWordsAndRestoresTheSequence) {
  FrameRandom random = FrameRandom::FromSeed(17);
  random.NextU64();
  BitStream writer = BitStream::Writer();
  random.Serialize(writer);
  EXPECT_EQ(writer.BitPosition(), 128u);

  const std::vector<std::uint8_t> bytes = writer.TakeBytes();
  BitStream reader = BitStream::Reader(bytes);
  FrameRandom restored;
  restored.Serialize(reader);
  ExpectSameState(restored, random);
  EXPECT_EQ(restored.NextU64(), random.NextU64());
}

TEST(FrameRandomTests, HashFoldsTheWordsFromZero) {
  struct Case {
    const char* why;
    std::uint64_t state0;
    std::uint64_t state1;
    std::int32_t expected;
  };
  constexpr Case cases[] = {
      {"halves are XORed, not added", 0x0000000100000003ull, 0, 2 * 31},
      {"the first word is multiplied by 31, the second is not", 0, 0x0000000500000000ull, 5},
      {"the fold wraps in 32 bits", 0x00000000FFFFFFFFull, 0x0000000000000001ull, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ((FrameRandom{c.state0, c.state1}.GetHashCode()), c.expected);
  }
}

}  // namespace
}  // namespace lockstep
