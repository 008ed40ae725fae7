/*
 * Compares generators through the sequences they draw: equal seeds must agree value by value,
 * different seeds must part, and draws must stay within their ranges. The seeds are fixed, so the
 * statistical checks give the same outcome on each run.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/engine/Random.h"
#include "tests/platform/engine/EngineFixture.h"

namespace {

// Mixes the three kinds of draw, so a kind that advanced the generator differently would shift
// what follows. A count of 50 gives 150 values, and integers below 1000 convert to float exactly.
std::vector<float> Draws(engine::Random& random, int count) {
  std::vector<float> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(static_cast<float>(random.Range(0, 1000)));
    out.push_back(random.Value());
    out.push_back(random.Range(-5.0f, 5.0f));
  }
  return out;
}

TEST(RandomTests, TheSameSeedGivesTheSameDrawsAndReseedingStartsOver) {
  engine::Random a(42);
  engine::Random b(42);
  const auto first = Draws(a, 50);
  EXPECT_EQ(first, Draws(b, 50));
  a.Seed(42);
  EXPECT_EQ(Draws(a, 50), first);
  // Neighbouring seeds, and 0 (a fresh generator), each give their own sequence.
  std::set<std::vector<float>> sequences{first};
  for (int seed : {0, 1, 43, 999, -1}) {
    engine::Random r(seed);
    sequences.insert(Draws(r, 50));
  }
  // The first sequence plus five other seeds make 6; two equal sequences would collapse in the
  // set.
  EXPECT_EQ(sequences.size(), 6u);
  engine::Random fresh;
  engine::Random zero(0);
  EXPECT_EQ(Draws(fresh, 5), Draws(zero, 5));
}

TEST(RandomTests, IntegerRangesLeaveOutTheTopAndFloatRangesReachBothEnds) {
  engine::Random random(7);
  std::set<int> dice;
  for (int i = 0; i < 2000; ++i) dice.insert(random.Range(1, 7));
  EXPECT_EQ(dice, (std::set<int>{1, 2, 3, 4, 5, 6}));
  std::set<int> wide;
  for (int i = 0; i < 200; ++i) {
    // The span of nearly 2^32 does not fit in an int, so this tests the width arithmetic. The
    // lowest int is written as a subtraction because 2147483648 is not an int literal.
    const int v = random.Range(-2147483647 - 1, 2147483647);
    EXPECT_LT(v, 2147483647);
    wide.insert(v);
  }
  EXPECT_GT(wide.size(), 190u);
  EXPECT_EQ(random.Range(5, 5), 5);
  // An empty or reversed range gives its first argument.
  EXPECT_EQ(random.Range(5, 2), 5);
  float low = 1, high = 0;
  for (int i = 0; i < 5000; ++i) {
    const float v = random.Range(2.0f, 3.0f);
    ASSERT_GE(v, 2.0f);
    ASSERT_LE(v, 3.0f);
    low = std::min(low, random.Value());
    high = std::max(high, random.Value());
  }
  EXPECT_LT(low, 0.01f);
  EXPECT_GT(high, 0.99f);
  EXPECT_EQ(random.Range(4.0f, 4.0f), 4.0f);
}

class EngineRandomTests : public enginetest::EngineFixture {};

TEST_F(EngineRandomTests, EachEngineHasItsOwnGeneratorThatASeedResets) {
  engine.GetRandom().Seed(123);
  const int first = engine.GetRandom().Range(0, 1 << 30);
  engine::ManualClock otherClock;
  engine::Engine other(otherClock);
  other.GetRandom().Seed(123);
  EXPECT_EQ(other.GetRandom().Range(0, 1 << 30), first);
  engine.GetRandom().Seed(123);
  EXPECT_EQ(engine.GetRandom().Range(0, 1 << 30), first);
}

}  // namespace
