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

// Lists growing side by side, as a store's per-kind lists do: the regions they leave are joined
// and taken by the lists growing after them, and a short list takes what is left.
TEST(ListArenaTests, RegionsLeftByGrowingListsAreReused) {
  ListArena memory(1 << 20);
  for (int round = 0; round < 3; ++round) {
    std::vector<ArenaList<std::int32_t>> lists(20);
    for (std::int32_t i = 0; i < 100; ++i) {
      for (auto& list : lists) memory.PushBack(list, i);
    }
    for (const auto& list : lists) {
      ASSERT_EQ(list.Count, 100u);
      EXPECT_EQ(memory.At(list)[99], 99);
    }
    const std::size_t size = memory.Size();
    ArenaList<std::int32_t> again;
    for (std::int32_t i = 0; i < 16; ++i) memory.PushBack(again, i);
    EXPECT_EQ(memory.Size(), size) << "round " << round << ": a short list takes regions the others left";
  }
  // Each list of 100 passes through regions of 16 to 256 bytes and ends in one of 512: 20 x 1008
  // bytes a round without reuse (60,480 in all), 20 x 512 = 10,240 a round for the lists alone.
  EXPECT_LT(memory.Size(), 36000u);
}

// How a list grows in place: at the top of the arena, or into a free region of its size beside it
// (after or before it, the elements moved down then); a region freed beside a free one of its
// size is joined with it, and the joined region serves a list of twice the size.
TEST(ListArenaTests, ListsGrowInPlaceAndFreedNeighboursJoin) {
  const auto fill = [](ListArena& memory, ArenaList<std::int32_t>& list, std::int32_t count, std::int32_t base) {
    for (std::int32_t i = 0; i < count; ++i) memory.PushBack(list, base + i);
  };
  const auto holds = [](const ListArena& memory, const ArenaList<std::int32_t>& list, std::int32_t count,
                        std::int32_t base) {
    std::vector<std::int32_t> expect;
    for (std::int32_t i = 0; i < count; ++i) expect.push_back(base + i);
    return Contents(memory, list) == expect;
  };
  {
    SCOPED_TRACE("at the top");
    ListArena memory(1 << 20);
    ArenaList<std::int32_t> a;
    fill(memory, a, 100, 0);
    EXPECT_EQ(a.Offset, 0u);
    EXPECT_EQ(memory.Size(), 512u);
    EXPECT_EQ(memory.FreeRegions().Count, 0u);
    EXPECT_TRUE(holds(memory, a, 100, 0));
  }
  {
    SCOPED_TRACE("into the free region before it");
    ListArena memory(1 << 20);
    ArenaList<std::int32_t> a;
    ArenaList<std::int32_t> b;
    fill(memory, a, 4, 0);    // [0, 16)
    fill(memory, b, 4, 100);  // [16, 32)
    fill(memory, a, 1, 4);    // moves above the free regions' list, leaving [0, 16)
    ASSERT_EQ(memory.FreeRegions().Count, 1u);
    const std::size_t size = memory.Size();
    fill(memory, b, 1, 104);
    EXPECT_EQ(b.Offset, 0u);
    EXPECT_EQ(memory.Size(), size);
    EXPECT_EQ(memory.FreeRegions().Count, 0u);
    EXPECT_TRUE(holds(memory, a, 5, 0));
    EXPECT_TRUE(holds(memory, b, 5, 100));
    ArenaClaims claims(memory);
    EXPECT_TRUE(claims.ClaimFreeRegions() && claims.ClaimList(a) && claims.ClaimList(b) && claims.UnusedBytesZero());
  }
  {
    SCOPED_TRACE("into the free region after it");
    ListArena memory(1 << 20);
    ArenaList<std::int32_t> a;
    ArenaList<std::int32_t> b;
    ArenaList<std::int32_t> c;
    fill(memory, a, 4, 0);    // [0, 16)
    fill(memory, b, 4, 100);  // [16, 32)
    fill(memory, c, 4, 200);  // [32, 48)
    memory.Reserve(b, 16);    // past twice its size: moves up, leaving [16, 32)
    fill(memory, a, 1, 4);    // takes [16, 32) in
    EXPECT_EQ(a.Offset, 0u);
    EXPECT_EQ(a.Capacity, 8u);
    EXPECT_EQ(memory.FreeRegions().Count, 0u);
    memory.Reserve(a, 32);    // leaves [0, 32)
    memory.Reserve(c, 32);    // leaves [32, 48), not joined with [0, 32) of another size
    ASSERT_EQ(memory.FreeRegions().Count, 2u);
    ArenaList<std::int32_t> d;
    fill(memory, d, 4, 300);  // takes [32, 48), the one freed last
    EXPECT_EQ(d.Offset, 32u);
    memory.Reserve(d, 16);    // leaves [32, 48) again, beside nothing of its size
    ArenaList<std::int32_t> e;
    memory.Reserve(e, 8);
    EXPECT_EQ(e.Offset, 0u);
    EXPECT_TRUE(holds(memory, a, 5, 0));
    EXPECT_TRUE(holds(memory, b, 4, 100));
    EXPECT_TRUE(holds(memory, c, 4, 200));
    EXPECT_TRUE(holds(memory, d, 4, 300));
  }
  {
    SCOPED_TRACE("joined twice");
    ListArena memory(1 << 20);
    std::vector<ArenaList<std::int32_t>> lists(5);
    for (std::size_t l = 0; l < lists.size(); ++l) fill(memory, lists[l], 4, 0);  // [16 l, 16 l + 16)
    // Each past twice its size; the last two join [0, 16) to [16, 32), then [32, 48) to [48, 64)
    // and that to [0, 32). The free regions' list left [80, 96) when it grew.
    for (std::size_t l : {1u, 3u, 0u, 2u}) memory.Reserve(lists[l], 16);
    ASSERT_EQ(memory.FreeRegions().Count, 2u);
    const FreeRegion joined = memory.At(memory.FreeRegions())[1];
    EXPECT_EQ(joined.Offset, 0u);
    EXPECT_EQ(joined.SizeClass, 6u);
    const std::size_t size = memory.Size();
    ArenaList<std::int32_t> wide;
    memory.Reserve(wide, 16);
    EXPECT_EQ(wide.Offset, 0u);
    EXPECT_EQ(memory.Size(), size);
  }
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
