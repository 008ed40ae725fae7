/*
 * Pins the simulation's constants, so that a changed value or type shows up here. The width of the
 * byte-sized counts is checked at compile time by the static_asserts, their values by the first
 * test, and the fixed-point constants by the second test through both their raw integer and their
 * decimal text. Fixed-point values have 16 fractional bits, so a raw is the value times 65536.
 */
#include "simulation/core/Constants.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

namespace sim {
namespace {

using lockstep::FixedPoint;

// Byte-sized counts are 8-bit on the wire and in records.
static_assert(std::is_same_v<decltype(Constants::BotPlayer), const std::uint8_t>);
// decltype of a named constant keeps its const, so the type compared with is const std::uint8_t.
// Widening a count to int would still pass the value test below but stops the build here.
static_assert(std::is_same_v<decltype(Constants::PathsCount), const std::uint8_t>);
static_assert(std::is_same_v<decltype(Constants::SubPathCount), const std::uint8_t>);
static_assert(std::is_same_v<decltype(Constants::TowersMaxAvailable), const std::uint8_t>);
static_assert(std::is_same_v<decltype(Constants::PowersMaxAvailable), const std::uint8_t>);
static_assert(std::is_same_v<decltype(Constants::MercenarySpellsAvailable), const std::uint8_t>);
static_assert(std::is_same_v<decltype(Constants::EmotesAvailable), const std::uint8_t>);
static_assert(std::is_same_v<decltype(Constants::WaveModifiersOptionCount), const std::uint8_t>);
static_assert(std::is_same_v<decltype(Constants::WaveModifiersToShow), const std::uint8_t>);
static_assert(std::is_same_v<decltype(Constants::StageRandomizersOptionCount), const std::uint8_t>);

TEST(Constants, CountsHaveTheirValues) {
  struct Case {
    const char* why;
    std::uint8_t value;
    std::uint8_t expected;
  };
  // The array is constexpr, so the counts in it must be usable in constant expressions.
  constexpr Case cases[] = {
      {"the bot is the second player", Constants::BotPlayer, 1},
      {"PathsCount", Constants::PathsCount, 4},
      {"SubPathCount", Constants::SubPathCount, 3},
      {"TowersMaxAvailable", Constants::TowersMaxAvailable, 4},
      {"PowersMaxAvailable", Constants::PowersMaxAvailable, 3},
      {"MercenarySpellsAvailable", Constants::MercenarySpellsAvailable, 3},
      {"EmotesAvailable", Constants::EmotesAvailable, 8},
      {"the simulation offers three wave modifiers", Constants::WaveModifiersOptionCount, 3},
      {"the client shows two of them", Constants::WaveModifiersToShow, 2},
      {"StageRandomizersOptionCount", Constants::StageRandomizersOptionCount, 2},
  };
  // The row's text is needed in the failure message because std::uint8_t is a character type,
  // which the test library prints as a character as well as a number.
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.why;
}

// The decimal text is the exact value of the raw: a raw derived from the rounded decimal
// (0.2 * 65536 rounded is 13107 but 0.16 would be 10486, 0.3 would be 19660 truncated) shows here.
TEST(Constants, FixedPointValuesAreTheirRawDefinitions) {
  // The raw is the number the simulation calculates with, and the text shows which fraction it
  // really stands for. For example, 1.2 * 65536 is 78643.2, the constant holds 78643, and 78643 /
  // 65536 is exactly 1.1999969482421875.
  struct Case {
    const char* why;
    FixedPoint value;
    std::int64_t raw;
    const char* decimal;
  };
  // The rounding is not uniform, so a raw cannot be recomputed from its short decimal: 0.2 * 65536
  // = 13107.2 is held as 13107, while 0.3 * 65536 = 19660.8 is held as 19661. Whole numbers and
  // binary fractions are exact, such as 95 * 65536 = 6225920 and 0.75 * 65536 = 49152.
  const Case cases[] = {
      {"RangeMultiplier", Constants::RangeMultiplier, 49152, "0.75"},
      {"SubPathOffset", Constants::SubPathOffset, 11468, "0.17498779296875"},
      {"WaveCreepsFadeInTime", Constants::WaveCreepsFadeInTime, 49152, "0.75"},
      {"WaveCreepsFadeOutTime", Constants::WaveCreepsFadeOutTime, 65536, "1"},
      {"WaveCreepsFadeOutMovTime", Constants::WaveCreepsFadeOutMovTime, 131072, "2"},
      {"TowersBuildTime is 1.2 by its raw", Constants::TowersBuildTime, 78643, "1.1999969482421875"},
      {"TowerBarrackSoldierFadeInTime", Constants::TowerBarrackSoldierFadeInTime, 65536, "1"},
      {"ModifiersTickTime is 0.2 by its raw", Constants::ModifiersTickTime, 13107, "0.1999969482421875"},
      {"TimeToLiveFadeOutTime", Constants::TimeToLiveFadeOutTime, 49152, "0.75"},
      {"WaveModifiersEnqueueWaveDelay", Constants::WaveModifiersEnqueueWaveDelay, 196608, "3"},
      {"MaxResistanceValue", Constants::MaxResistanceValue, 6225920, "95"},
      {"SellTowerGoldMultiplier", Constants::SellTowerGoldMultiplier, 32768, "0.5"},
      {"MinMovementSpeed", Constants::MinMovementSpeed, 13107, "0.1999969482421875"},
      {"MaxMovementSpeed", Constants::MaxMovementSpeed, 655360, "10"},
      {"MinDistanceFromRiver rounds 0.3 up", Constants::MinDistanceFromRiver, 19661, "0.3000030517578125"},
      {"StandingUnitTileSize", Constants::StandingUnitTileSize, 10483, "0.1599578857421875"},
      {"CooldownOnMaxSpawnCountReached", Constants::CooldownOnMaxSpawnCountReached, 327680, "5"},
      {"SecondaryBoundsPercentage", Constants::SecondaryBoundsPercentage, 98304, "1.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.Raw, c.raw) << c.why;
    // Sixteen fractional bits need at most 16 decimal places, so the text can be exact. Trailing
    // zeros are not written: raw 65536 gives "1" and raw 49152 gives "0.75".
    EXPECT_EQ(c.value.ToString(), c.decimal) << c.why;
  }
}

}  // namespace
}  // namespace sim
