/*
 * Pins the exact hash codes, validity rules and ordering of four small value types, so that a
 * change to their arithmetic shows up as a failed number. The two hash tests walk a constexpr
 * table whose text names the failing row through SCOPED_TRACE. The others check single values
 * directly.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FrameBool.h"
#include "platform/lockstep/PlayerIndex.h"

namespace lockstep {
namespace {

TEST(ValueTypesTests, EntityHandleHashWrapsIn32Bits) {
  struct Case {
    const char* why;
    EntityHandle handle;
    std::int32_t expected;
  };
  // Worked rows: {2, 5} gives 2 * 59209 + 5 = 118423. {40000, 1} gives 2368360001, which exceeds
  // the 32-bit signed range, so 2^32 is taken off and -1926607295 remains.
  constexpr Case cases[] = {
      {"none hashes to 0", EntityHandle::None, 0},
      {"index is scaled, version added", {2, 5}, 2 * 59209 + 5},
      {"a large index wraps instead of overflowing", {40000, 1}, -1926607295},
      {"a negative index wraps too", {-1, 0}, -59209},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(c.handle.GetHashCode(), c.expected);
  }
}

TEST(ValueTypesTests, EntityHandleValidityAndOrder) {
  EXPECT_FALSE(EntityHandle::None.IsValid());
  EXPECT_FALSE((EntityHandle{5, 0}.IsValid())) << "an index without a version names no entity";
  EXPECT_TRUE((EntityHandle{0, 1}.IsValid())) << "slot 0 holds entities too";
  EXPECT_LT((EntityHandle{1, 9}), (EntityHandle{2, 1})) << "index orders first";
  EXPECT_LT((EntityHandle{1, 1}), (EntityHandle{1, 2}));
  EXPECT_NE((EntityHandle{1, 1}), (EntityHandle{1, 2})) << "another generation of the slot is another entity";
}

TEST(ValueTypesTests, PlayerIndexStoresIndexPlusOne) {
  EXPECT_EQ(PlayerIndex::None.Raw, 0);
  EXPECT_FALSE(PlayerIndex::None.IsValid());
  // Index is Raw minus one, so the zero of None reads back as -1 while player 0 is stored as 1. A
  // zeroed value therefore names no player.
  EXPECT_EQ(PlayerIndex::None.Index(), -1);
  const PlayerIndex first = PlayerIndex::FromIndex(0);
  EXPECT_EQ(first.Raw, 1);
  EXPECT_TRUE(first.IsValid());
  EXPECT_EQ(first.Index(), 0);
  EXPECT_EQ(PlayerIndex::FromIndex(1).GetHashCode(), 2);
  EXPECT_FALSE(PlayerIndex{-3}.IsValid()) << "a corrupt negative value names no player";
}

TEST(ValueTypesTests, AssetIdHashXorsItsHalves) {
  struct Case {
    const char* why;
    std::uint64_t id;
    std::int32_t expected;
  };
  // The third row tells XOR from addition: 3 ^ 5 is 6, whereas 3 + 5 would be 8.
  constexpr Case cases[] = {
      {"none hashes to 0", 0, 0},
      {"a low id is itself", 255, 255},
      {"halves are XORed, not added", 0x0000000300000005ull, 6},
      {"equal halves cancel", 0xABCDEF01ABCDEF01ull, 0},
      {"the result is signed", 0x8000000000000000ull, static_cast<std::int32_t>(0x80000000u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(AssetId{c.id}.GetHashCode(), c.expected);
  }
  EXPECT_FALSE(AssetId::None.IsValid());
  EXPECT_TRUE(AssetId{1}.IsValid());
}

TEST(ValueTypesTests, FrameBoolConvertsBothWays) {
  const FrameBool yes = true;
  const FrameBool no = false;
  EXPECT_EQ(yes.Value, 1);
  EXPECT_EQ(no.Value, 0);
  EXPECT_EQ(yes.GetHashCode(), 1);
  FrameBool odd;
  // Writing Value directly bypasses the conversion from bool, which stores 1 for true.
  odd.Value = 4;
  EXPECT_TRUE(static_cast<bool>(odd)) << "any non-zero value is true";
  EXPECT_EQ(odd.GetHashCode(), 4) << "the hash is the stored value, not its truth";
  EXPECT_FALSE(static_cast<bool>(FrameBool{}));
}

}  // namespace
}  // namespace lockstep
