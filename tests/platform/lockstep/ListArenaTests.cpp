#include "platform/lockstep/ListArena.h"

#include <gtest/gtest.h>

#include <cstdint>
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
