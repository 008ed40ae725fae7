#include "platform/lockstep/Arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace lockstep {
namespace {

bool AllZero(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// Released reservations are used again with their pages as they were left: whatever an arena
// hands out through Grow, fresh or reused, reads as zero, and copies, moves and assignments over
// arenas that held more bytes keep only the bytes in use.
TEST(ReservedArenaTests, GrowHandsOutZeroesOnReusedReservations) {
  constexpr std::size_t Capacity = 1 << 20;
  constexpr std::size_t Bytes = 600 * 1024;  // past what a kept reservation keeps committed
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::vector<std::unique_ptr<ReservedArena>> arenas;
    for (int i = 0; i < 8; ++i) {
      auto arena = std::make_unique<ReservedArena>(Capacity);
      const std::size_t at = arena->Grow(Bytes);
      ASSERT_EQ(at, 0u);
      ASSERT_TRUE(AllZero(arena->Data(), Bytes));
      std::memset(arena->Data(), 0xA5, Bytes);
      arenas.push_back(std::move(arena));
    }
  }
  ReservedArena small(Capacity);
  (void)small.Grow(64);
  std::memset(small.Data(), 1, 64);
  ReservedArena large(Capacity);
  (void)large.Grow(4096);
  std::memset(large.Data(), 2, 4096);
  large = small;  // keeps its own reservation, with 64 bytes in use
  EXPECT_EQ(large.Size(), 64u);
  EXPECT_EQ(large, small);
  const std::size_t next = large.Grow(4096 - 64);
  EXPECT_TRUE(AllZero(large.Data() + next, 4096 - 64)) << "bytes past a copy are zeroed when grown again";
  ReservedArena copy(large);
  EXPECT_EQ(copy, large);
  ReservedArena moved(std::move(copy));
  EXPECT_EQ(moved, large);
  EXPECT_EQ(copy.Size(), 0u);
}

}  // namespace
}  // namespace lockstep
