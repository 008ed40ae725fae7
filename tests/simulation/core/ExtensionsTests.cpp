/*
 * Checks helpers that must give a defined answer for arguments outside the usual range. The byte
 * helpers treat a std::uint8_t as a set of eight flags addressed by bit number, and the array
 * helpers accept several container types. The edge cases are the point here: bit numbers that are
 * negative or too large, indexes past either end, and empty or absent arrays.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/ArrayExtensions.h"
#include "simulation/core/ByteExtensions.h"

namespace sim {
namespace {

using lockstep::FixedPoint;

// The bit number is reduced to its low five bits before use, so 39 becomes 39 - 32 = 7 and -25
// becomes -25 + 32 = 7. Results from 8 to 31 are accepted but lie outside the byte, so they read
// as clear even when the byte is 0xFF.
TEST(ByteExtensions, IsBitSetTakesTheBitNumberModulo32) {
  struct Case {
    const char* why;
    std::uint8_t flags;
    std::int32_t bit;
    bool expected;
  };
  constexpr Case cases[] = {
      {"a set bit", 0b0000'0100, 2, true},
      {"a clear bit", 0b0000'0100, 3, false},
      {"the top bit of the set", 0x80, 7, true},
      {"bit 8 is past the set", 0xFF, 8, false},
      {"bit 31 is past the set", 0xFF, 31, false},
      {"32 is bit 0", 0x01, 32, true},
      {"39 is bit 7", 0x80, 39, true},
      {"-32 is bit 0", 0x01, -32, true},
      {"-25 is bit 7", 0x80, -25, true},
      {"-1 is bit 31, past the set", 0xFF, -1, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ByteExtensions::IsBitSet(c.flags, c.bit), c.expected) << c.why;
}

// The bit number wraps as in IsBitSet: 33 becomes 1, which gives 0x02. Numbers that land on 8 to
// 31 change nothing, since the result is cut back to a byte. Clearing bit 3 of 0xFF removes 0x08
// and leaves 0xF7.
TEST(ByteExtensions, SetBitSetsOrClearsOneBitOfTheSet) {
  struct Case {
    const char* why;
    std::uint8_t flags;
    std::int32_t bit;
    bool value;
    std::uint8_t expected;
  };
  constexpr Case cases[] = {
      {"bit 9 is past the set: unchanged", 0x00, 9, true, 0x00},
      {"setting bit 3", 0x00, 3, true, 0x08},
      {"setting a set bit keeps it", 0x05, 0, true, 0x05},
      {"clearing bit 3 keeps the others", 0xFF, 3, false, 0xF7},
      {"clearing bit 8 leaves the set unchanged", 0xFF, 8, false, 0xFF},
      {"33 is bit 1", 0x00, 33, true, 0x02},
      {"clearing the top bit", 0x80, 7, false, 0x00},
      {"-1 is bit 31: unchanged", 0x12, -1, true, 0x12},
  };
  for (const Case& c : cases) EXPECT_EQ(ByteExtensions::SetBit(c.flags, c.bit, c.value), c.expected) << c.why;
}

TEST(ArrayExtensions, GetItemOrLastClampsTheIndex) {
  const std::vector<std::int16_t> levels{10, 20, 30};
  struct Case {
    const char* why;
    std::int32_t index;
    std::int16_t expected;
  };
  // With three entries the index is held between 0 and 2: 7 becomes 2 and gives 30, and -2 becomes
  // 0 and gives 10.
  constexpr Case cases[] = {
      {"inside", 1, 20},
      {"past the end gives the last", 7, 30},
      {"the last index", 2, 30},
      {"below zero gives the first", -2, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(ArrayExtensions::GetItemOrLast(levels, c.index), c.expected) << c.why;

  const std::array<FixedPoint, 2> fixed{FixedPoint::FromInt(4), FixedPoint::FromInt(5)};
  EXPECT_EQ(ArrayExtensions::GetItemOrLast(std::span<const FixedPoint>(fixed), 9), FixedPoint::FromInt(5));

  // An empty array has no last entry to fall back on, so the result is the element type's zero
  // value: zero for a FixedPoint, false for a bool, and zeroed members for a struct such as
  // Upgrade.
  EXPECT_EQ(ArrayExtensions::GetItemOrLast(std::vector<FixedPoint>{}, 0), FixedPoint::Zero()) << "empty: the zero value";
  EXPECT_FALSE(ArrayExtensions::GetItemOrLast(std::array<bool, 0>{}, 3));
  // A plain C array works too, with its length taken from its type; index 5 is clamped to 1.
  const bool flags[] = {false, true};
  EXPECT_TRUE(ArrayExtensions::GetItemOrLast(flags, 5));
  struct Upgrade {
    std::int32_t Cost;
    std::int32_t Level;
  };
  const Upgrade none = ArrayExtensions::GetItemOrLast(std::span<const Upgrade>{}, 1);
  EXPECT_EQ(none.Cost, 0);
  EXPECT_EQ(none.Level, 0);
}

TEST(ArrayExtensions, FindGivesTheFirstMatchInIndexOrder) {
  struct Item {
    std::int32_t Id;
    std::int32_t Kind;
  };
  const std::vector<Item> items{{1, 7}, {2, 8}, {3, 8}};
  // Items 2 and 3 both match, so getting Id 2 shows that the search goes from the front and stops
  // at the first match.
  const auto found = ArrayExtensions::Find(items, [](const Item& item) { return item.Kind == 8; });
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->Id, 2);
  // No match and an empty array both give an empty optional, so callers must test the result
  // before they read it.
  EXPECT_FALSE(ArrayExtensions::Find(items, [](const Item& item) { return item.Kind == 9; }).has_value());
  EXPECT_FALSE(ArrayExtensions::Find(std::vector<Item>{}, [](const Item&) { return true; }).has_value());
}

TEST(ArrayExtensions, SafeLengthIsZeroForAnAbsentArray) {
  const std::vector<std::int32_t> three{1, 2, 3};
  const std::vector<std::int32_t> empty;
  // The pointer needs a type even when null, as the element type is deduced from it.
  const std::vector<std::int32_t>* absent = nullptr;
  EXPECT_EQ(ArrayExtensions::SafeLength(&three), 3);
  EXPECT_EQ(ArrayExtensions::SafeLength(&empty), 0);
  EXPECT_EQ(ArrayExtensions::SafeLength(absent), 0);
}

}  // namespace
}  // namespace sim
