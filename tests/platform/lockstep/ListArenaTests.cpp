#include "platform/lockstep/ListArena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace lockstep {
namespace {

std::vector<std::int32_t> Contents(const ListArena& memory, const ArenaList<std::int32_t>& list) {
  return {memory.At(list), memory.At(list) + list.Count};
}

// Lists keep their contents in order through growth, inserts and erases, beside a block that never
// moves, and a copy of the arena is equal and then independent.
TEST(ListArenaTests, ListsKeepTheirContentsBesideFixedBlocksAndCopyAsBytes) {
  ListArena memory(1 << 20);
  ArenaList<std::int32_t> a;
  ArenaList<std::int32_t> b;
  const std::size_t block = memory.Block(64);
  std::uint8_t* blockBytes = memory.Data() + block;
  blockBytes[0] = 7;
  std::vector<std::int32_t> expectA;
  std::vector<std::int32_t> expectB;
  for (std::int32_t i = 0; i < 300; ++i) {
    memory.PushBack(a, i);
    expectA.push_back(i);
    memory.Insert(b, 0, -i);
    expectB.insert(expectB.begin(), -i);
  }
  memory.Erase(a, 5);
  expectA.erase(expectA.begin() + 5);
  memory.Resize(b, 310, 9);
  expectB.resize(310, 9);
  EXPECT_EQ(Contents(memory, a), expectA);
  EXPECT_EQ(Contents(memory, b), expectB);
  EXPECT_EQ(memory.Data() + block, blockBytes);
  EXPECT_EQ(blockBytes[0], 7);

  ListArena copy(1 << 20);
  copy = memory;
  EXPECT_EQ(Contents(copy, a), expectA);
  copy.At(a)[0] = 1000;
  memory.PushBack(b, 1);
  EXPECT_EQ(Contents(memory, a), expectA);
  EXPECT_EQ(copy.At(a)[0], 1000);
}

// A list that grows frees the region it leaves, and the next list of that size takes it.
TEST(ListArenaTests, RegionsLeftByGrowingListsAreReused) {
  ListArena memory(1 << 20);
  for (int round = 0; round < 3; ++round) {
    std::vector<ArenaList<std::int32_t>> lists(20);
    for (auto& list : lists) {
      for (std::int32_t i = 0; i < 100; ++i) memory.PushBack(list, i);
    }
    const std::size_t size = memory.Size();
    ArenaList<std::int32_t> again;
    for (std::int32_t i = 0; i < 16; ++i) memory.PushBack(again, i);
    EXPECT_EQ(memory.Size(), size) << "round " << round << ": a short list takes regions the others left";
  }
  // Each list of 100 passes through regions of 16 to 256 bytes and ends in one of 512: 20 x 1008
  // bytes for the first round; later rounds reuse the small regions and take only 20 x 512 more
  // (60,480 bytes in all without reuse).
  EXPECT_LT(memory.Size(), 45000u);
}

// Whatever the lists do, every byte in use that no element or block holds stays zero, and each
// list, block and free region lies in a region of its own.
TEST(ListArenaTests, UnusedBytesStayZero) {
  ListArena memory(1 << 20);
  std::vector<ArenaList<std::int32_t>> lists(6);
  ArenaList<std::uint64_t> wide;
  std::vector<std::size_t> blocks;
  for (std::int32_t round = 0; round < 40; ++round) {
    for (std::size_t l = 0; l < lists.size(); ++l) {
      ArenaList<std::int32_t>& list = lists[l];
      for (std::int32_t i = 0; i <= round % 7 + static_cast<std::int32_t>(l); ++i) memory.PushBack(list, -1 - i);
      memory.Insert(list, 0, -7);
      memory.Erase(list, list.Count / 2);
      (void)memory.PopBack(list);
      if (round % 5 == static_cast<std::int32_t>(l % 5)) memory.Resize(list, list.Count / 3, -3);
      if (round % 11 == static_cast<std::int32_t>(l)) memory.Clear(list);
    }
    memory.PushBack(wide, ~std::uint64_t{0});
    if (round % 9 == 0) blocks.push_back(memory.Block(static_cast<std::size_t>(8 + round)));
    std::memset(memory.Data() + blocks.back(), 0xFF, static_cast<std::size_t>(8 + (round / 9) * 9));
  }
  ASSERT_GT(memory.FreeRegions().Count, 0u);

  const auto check = [&](const ListArena& m) {
    ArenaClaims claims(m);
    EXPECT_TRUE(claims.ClaimFreeRegions());
    for (const auto& list : lists) EXPECT_TRUE(claims.ClaimList(list));
    EXPECT_TRUE(claims.ClaimList(wide));
    for (std::size_t b = 0; b < blocks.size(); ++b) {
      const std::size_t bytes = 8 + b * 9;
      EXPECT_TRUE(claims.ClaimBlock(blocks[b], bytes, bytes));
    }
    EXPECT_TRUE(claims.UnusedBytesZero());
  };
  check(memory);
  // A copy into an arena that held more, then the same growth on both: the same bytes.
  ListArena bigger(1 << 20);
  ArenaList<std::int32_t> large;
  for (std::int32_t i = 0; i < 5000; ++i) bigger.PushBack(large, i);
  bigger = memory;
  for (ListArena* m : {&memory, &bigger}) {
    ArenaList<std::int32_t> list = lists[0];
    for (std::int32_t i = 0; i < 300; ++i) m->PushBack(list, i);
  }
  ASSERT_EQ(bigger.Size(), memory.Size());
  EXPECT_EQ(std::memcmp(bigger.Data(), memory.Data(), memory.Size()), 0);
}

TEST(ListArenaTests, AFullArenaRefusesAndKeepsTheList) {
  ListArena memory(4096);
  ArenaList<std::int32_t> list;
  for (std::int32_t i = 0; i < 256; ++i) memory.PushBack(list, i);
  EXPECT_THROW(memory.Reserve(list, 2048), std::length_error);
  ASSERT_EQ(list.Count, 256u);
  EXPECT_EQ(memory.At(list)[255], 255);
}

}  // namespace
}  // namespace lockstep
