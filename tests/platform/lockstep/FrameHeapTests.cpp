/*
 * Tests a heap that keeps lists and dictionaries as blocks in one byte arena, named by small
 * integer handles that stay valid when a container grows and moves. Much of it rests on one
 * property: the same calls give the same bytes, so heaps can be compared, copied, streamed and
 * hashed as a whole. BuildSample makes the busy heap that many tests start from, Write and Read
 * pass a heap through a bit stream, and Checksum digests it with the hashes the heap keeps per
 * container. The later tests build streams by hand or damage them, and require a read to refuse
 * them without touching the target or to yield a usable heap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <span>
#include <utility>
#include <vector>

#include "platform/lockstep/BitStream.h"
#include "platform/lockstep/Checksum.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FrameHeap.h"

namespace lockstep {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Two int32 fields make an 8-byte element, which gives the tests a list whose element size differs
// from that of an int32 list.
struct Point {
  std::int32_t X;
  std::int32_t Y;
};

using UnitDict = DictPtr<EntityHandle, FixedPoint>;

// Copies the elements out, so the result stays valid when the list later grows or its heap
// changes. The parameter is a view: passing it by value still reads the same container.
std::vector<std::int32_t> Contents(FrameList<std::int32_t> list) {
  std::vector<std::int32_t> out;
  for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}

// Collects the entries in iteration order, so a comparison checks the order too. Only the key's
// Index is kept; the second part of the key is dropped.
std::vector<std::pair<std::int32_t, std::int64_t>> Contents(FrameDictionary<EntityHandle, FixedPoint> dict) {
  std::vector<std::pair<std::int32_t, std::int64_t>> out;
  for (auto [key, value] : dict) out.emplace_back(key.Index, value.Raw);
  return out;
}

// Serialize serves both directions and so needs a heap it may change, which is why the parameter
// is not const.
Bytes Write(FrameHeap& heap) {
  BitStream stream = BitStream::Writer();
  heap.Serialize(stream);
  return stream.TakeBytes();
}

// The same Serialize call as in Write; the stream's mode decides that the heap's old contents are
// replaced here.
void Read(FrameHeap& heap, const Bytes& bytes) {
  BitStream stream = BitStream::Reader(bytes);
  heap.Serialize(stream);
}

// A heap with grown lists and dictionaries, free blocks of several sizes and a reused handle;
// returns the handles in allocation order.
std::vector<std::uint32_t> BuildSample(FrameHeap& heap) {
  std::vector<std::uint32_t> handles;
  // Takes handle 1. Other tests rely on these places in the result: index 0 is this int32 list, 2
  // the dictionary, 3 the Point list and 4 a handle that has been freed.
  const auto numbers = heap.AllocateList<std::int32_t>(2);
  handles.push_back(numbers.Handle);
  const auto doomed = heap.AllocateList<Point>(8);
  handles.push_back(doomed.Handle);
  const auto units = heap.AllocateDictionary<EntityHandle, FixedPoint>(2);
  handles.push_back(units.Handle);

  auto list = heap.ResolveList(numbers);
  // Nine adds to a capacity of 2 force several moves, which leave old blocks free. RemoveAt(3)
  // then drops 21 from 0, 7, 14, ... 56, so eight elements remain.
  for (std::int32_t i = 0; i < 9; ++i) list.Add(i * 7);
  list.RemoveAt(3);
  auto dict = heap.ResolveDictionary(units);
  // Five keys outgrow the capacity of 2. With key 2 removed, the keys 1, 3, 4 and 5 remain in that
  // order.
  for (std::int32_t i = 1; i <= 5; ++i) dict.Set(EntityHandle{i, 1}, FixedPoint::FromRaw(i * 100));
  dict.Remove(EntityHandle{2, 1});

  // Freed before the next allocation, so that the Point list takes over this handle: indices 1 and
  // 3 of the result hold the same number.
  heap.Free(doomed);
  const auto points = heap.AllocateList<Point>(1);
  handles.push_back(points.Handle);
  heap.ResolveList(points).Add(Point{3, -4});
  // Allocated and freed at once, so the heap ends with a free handle and a free block of a larger
  // size.
  const auto spare = heap.AllocateList<std::int64_t>(40);
  handles.push_back(spare.Handle);
  heap.Free(spare);
  return handles;
}

TEST(FrameHeapTest, SameCallsGiveSameHandlesAndBytes) {
  FrameHeap first;
  FrameHeap second;
  // Handles are compared as well as contents, since containers refer to each other's data by
  // handle and a different number would be a different state.
  EXPECT_EQ(BuildSample(first), BuildSample(second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(Write(first), Write(second));
  EXPECT_EQ(first.BytesInUse(), second.BytesInUse());
}

TEST(FrameHeapTest, HandlesStartAtOneAndNoneIsNeverGiven) {
  FrameHeap heap;
  EXPECT_EQ(heap.AllocateList<std::int32_t>(1).Handle, 1u);
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((heap.AllocateDictionary<std::int32_t, std::int32_t>(1).Handle), 2u);
}

TEST(FrameHeapTest, NegativeCapacityIsRefused) {
  FrameHeap heap;
  EXPECT_THROW(static_cast<void>(heap.AllocateList<std::int32_t>(-1)), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(heap.AllocateDictionary<std::int32_t, std::int32_t>(-3)), std::invalid_argument);
  // The refusal has to come before a handle slot or a block is taken, or the heap would no longer
  // equal a new one.
  EXPECT_EQ(heap, FrameHeap{});
}

// An empty container of capacity 0 is its header alone and behaves as any other: it grows on the
// first add, and copies and restores as it lies.
TEST(FrameHeapTest, CapacityZeroContainersCostTheirHeaderAndGrowOnTheFirstAdd) {
  FrameHeap heap;
  // The cost is measured as a difference, so whatever an empty heap counts drops out.
  const std::size_t empty = heap.BytesInUse();
  const auto numbers = heap.AllocateList<std::int32_t>(0);
  const auto units = heap.AllocateDictionary<EntityHandle, FixedPoint>(0);
  EXPECT_EQ(heap.BytesInUse() - empty, 2 * (16u + 8u)) << "a header and a handle slot each";
  auto list = heap.ResolveList(numbers);
  auto dict = heap.ResolveDictionary(units);
  EXPECT_EQ(list.Capacity(), 0);
  EXPECT_EQ(list.Count(), 0);
  FrameListView<std::int32_t> view;
  ASSERT_TRUE(heap.TryView(numbers, view));
  EXPECT_TRUE(view.Empty());
  EXPECT_TRUE(heap.ResolveElements(numbers).empty());
  EXPECT_EQ(list.IndexOf(0), -1);
  EXPECT_THROW(static_cast<void>(list.Get(0)), std::out_of_range);
  EXPECT_THROW(list.RemoveAt(0), std::out_of_range);
  EXPECT_FALSE(dict.ContainsKey(EntityHandle{1, 1}));
  EXPECT_FALSE(dict.Remove(EntityHandle{1, 1}));
  list.Clear();
  dict.Clear();
  // Taken while both containers are still empty, after Clear has run on them; the restore and copy
  // checks below start from this state.
  FrameHeap emptyCopy = heap;

  // With no entries to double, the first growth goes from 0 to 1, and the next from 1 to 2.
  list.Add(5);
  EXPECT_EQ(list.Capacity(), 1);
  list.Add(6);
  EXPECT_EQ(list.Capacity(), 2) << "then doubles as any list";
  EXPECT_TRUE(dict.Add(EntityHandle{3, 1}, FixedPoint::FromRaw(30)));
  EXPECT_EQ(Contents(list), (std::vector<std::int32_t>{5, 6}));
  EXPECT_EQ(Contents(dict), (std::vector<std::pair<std::int32_t, std::int64_t>>{{3, 30}}));

  FrameHeap restored;
  Read(restored, Write(emptyCopy));
  EXPECT_EQ(restored, emptyCopy);
  auto restoredList = restored.ResolveList(numbers);
  // The adds repeat those made on the first heap in the same order. Growth frees and takes blocks,
  // so another order could place the containers elsewhere and make the heaps unequal.
  restoredList.Add(5);
  restoredList.Add(6);
  EXPECT_TRUE(restored.ResolveDictionary(units).Add(EntityHandle{3, 1}, FixedPoint::FromRaw(30)));
  EXPECT_EQ(restored, heap) << "a restored empty container grows as the original did";
  FrameHeap copy = emptyCopy;
  copy.ResolveList(numbers).Add(1);
  EXPECT_EQ(emptyCopy.ResolveList(numbers).Count(), 0) << "a copy's growth leaves the original empty";

  // Removing the last element gives no memory back: the count falls to 0 while the capacity stays
  // at 2.
  list.RemoveAt(0);
  list.RemoveAt(0);
  dict.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 2);
  EXPECT_TRUE(heap.Free(numbers));
  EXPECT_TRUE(heap.Free(units));
  // The list was freed first and the dictionary second, so the dictionary's handle is at the head
  // of the chain, and it now names a list.
  const auto reused = heap.AllocateList<std::int32_t>(0);
  EXPECT_EQ(reused.Handle, units.Handle) << "freed handles are reused last in, first out";
  EXPECT_EQ(heap.ResolveList(reused).Count(), 0);
}

struct GrowthCase {
  const char* why;
  std::int32_t capacity;
  std::int32_t adds;
};
constexpr GrowthCase GrowthCases[] = {
    {"filling exactly to capacity must not move", 4, 4},
    {"one past capacity moves once", 4, 5},
    {"capacity one grows repeatedly", 1, 100},
    {"capacity zero grows from nothing", 0, 100},
    {"growth crosses several size classes", 3, 1000},
};

// The growing list lies between two small ones. Growth that wrote past its block, or moved into
// one still in use, would change the -1 or the -2 in a neighbour.
TEST(FrameHeapTest, GrowthKeepsHandleContentsAndNeighbours) {
  for (const GrowthCase& c : GrowthCases) {
    SCOPED_TRACE(c.why);
    FrameHeap heap;
    const auto before = heap.AllocateList<std::int32_t>(2);
    heap.ResolveList(before).Add(-1);
    const auto grown = heap.AllocateList<std::int32_t>(c.capacity);
    const auto after = heap.AllocateList<std::int32_t>(2);
    heap.ResolveList(after).Add(-2);

    auto list = heap.ResolveList(grown);
    std::vector<std::int32_t> expected;
    for (std::int32_t i = 0; i < c.adds; ++i) {
      list.Add(i * 3 + 1);
      expected.push_back(i * 3 + 1);
    }
    // Resolved again from the handle instead of using the old view, to show that the handle itself
    // leads to the moved list.
    FrameList<std::int32_t> again;
    ASSERT_TRUE(heap.TryResolve(grown, again));
    EXPECT_EQ(Contents(again), expected);
    EXPECT_GE(again.Capacity(), c.adds);
    EXPECT_EQ(Contents(heap.ResolveList(before)), std::vector<std::int32_t>{-1});
    EXPECT_EQ(Contents(heap.ResolveList(after)), std::vector<std::int32_t>{-2});
  }
}

TEST(FrameHeapTest, AddingAnElementReadFromTheSameListSurvivesGrowth) {
  FrameHeap heap;
  auto list = heap.ResolveList(heap.AllocateList<std::int32_t>(1));
  list.Add(42);
  // The list is full at capacity 1, so this Add moves the block its own argument was read from.
  // The value has to survive that move.
  list.Add(list[0]);
  EXPECT_EQ(Contents(list), (std::vector<std::int32_t>{42, 42}));
}

TEST(FrameHeapTest, ListRemoveAtKeepsOrderAndClearEmpties) {
  FrameHeap heap;
  auto list = heap.ResolveList(heap.AllocateList<std::int32_t>(4));
  for (std::int32_t v : {10, 20, 30, 40, 50}) list.Add(v);
  // The second index refers to the shortened list: after 10 is gone the list is 20, 30, 40, 50,
  // and index 2 is 40.
  list.RemoveAt(0);
  list.RemoveAt(2);
  EXPECT_EQ(Contents(list), (std::vector<std::int32_t>{20, 30, 50}));
  EXPECT_EQ(list.IndexOf(50), 2);
  EXPECT_EQ(list.IndexOf(40), -1);
  EXPECT_TRUE(list.Contains(30));
  list.Set(1, 31);
  EXPECT_FALSE(list.Contains(30));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  list.Add(7);
  EXPECT_EQ(Contents(list), std::vector<std::int32_t>{7});
}

TEST(FrameHeapTest, RemovedAndClearedBytesAreZeroSoEqualStatesCompareEqual) {
  // Equality covers bytes past the count too, so a value left behind by a removal would make two
  // lists with the same elements differ. Four elements fit the capacity, so no growth takes place
  // and both heaps have the same layout.
  FrameHeap churned;
  auto list = churned.ResolveList(churned.AllocateList<std::int32_t>(4));
  for (std::int32_t v : {1, 2, 3, 4}) list.Add(v);
  list.RemoveAt(1);
  list.RemoveAt(2);
  list.Clear();
  list.Add(9);

  FrameHeap direct;
  direct.ResolveList(direct.AllocateList<std::int32_t>(4)).Add(9);
  EXPECT_EQ(churned, direct);
}

TEST(FrameHeapTest, OutOfRangeIndicesThrow) {
  FrameHeap heap;
  auto list = heap.ResolveList(heap.AllocateList<std::int32_t>(4));
  list.Add(1);
  list.Add(2);
  // Indices 2 and 3 lie within the capacity of 4 but past the count of 2: the count is the limit,
  // not the room in the block.
  for (std::int32_t index : {-1, 2, 3, 1000}) {
    SCOPED_TRACE(index);
    EXPECT_THROW(static_cast<void>(list.Get(index)), std::out_of_range);
    EXPECT_THROW(static_cast<void>(list.At(index)), std::out_of_range);
    EXPECT_THROW(list.Set(index, 5), std::out_of_range);
    EXPECT_THROW(list.RemoveAt(index), std::out_of_range);
  }
  auto dict = heap.ResolveDictionary(heap.AllocateDictionary<std::int32_t, std::int32_t>(2));
  dict.Add(1, 1);
  // Index 1 has room in the block, but only one entry is stored.
  EXPECT_THROW(static_cast<void>(dict.EntryAt(1)), std::out_of_range);
  EXPECT_EQ(Contents(list), (std::vector<std::int32_t>{1, 2}));
}

// At is the stored element itself: writing through it is a Set, and it stays put while other
// lists grow around it.
TEST(FrameHeapTest, AtIsTheStoredElementAndWritingThroughItEqualsSet) {
  FrameHeap viaAt;
  FrameHeap viaSet;
  std::vector<ListPtr<Point>> handles;
  // Both heaps receive the same calls apart from At on one side and Set on the other, so that the
  // final comparison of whole heaps is fair.
  for (FrameHeap* heap : {&viaAt, &viaSet}) {
    handles.push_back(heap->AllocateList<Point>(2));
    auto points = heap->ResolveList(handles.back());
    points.Add(Point{1, 2});
    points.Add(Point{3, 4});
  }
  auto points = viaAt.ResolveList(handles[0]);
  // The other list grows from 1 to at least 100 elements and takes new blocks meanwhile. The
  // address must still hold, so a heap that needs more room cannot move the blocks it already has.
  const Point* second = &points.At(1);
  auto other = viaAt.ResolveList(viaAt.AllocateList<std::int32_t>(1));
  for (std::int32_t i = 0; i < 100; ++i) other.Add(i);
  EXPECT_EQ(&points.At(1), second) << "another list's growth moves no element";
  points.At(1).Y = -7;
  EXPECT_EQ(points.Get(1).Y, -7);
  EXPECT_EQ(points.At(0).X, 1);

  // Set replaces the whole element, so X is given again as 3, where the write through At changed Y
  // alone.
  viaSet.ResolveList(handles[1]).Set(1, Point{3, -7});
  auto otherSet = viaSet.ResolveList(viaSet.AllocateList<std::int32_t>(1));
  for (std::int32_t i = 0; i < 100; ++i) otherSet.Add(i);
  EXPECT_EQ(viaAt, viaSet);
}

// A container's block is the smallest size class holding its 16-byte header and entries: steps of
// 16 bytes up to 256, then eighths of the power of two below.
TEST(FrameHeapTest, BlocksAreTheSmallestClassHoldingTheContainer) {
  struct ClassCase {
    std::int32_t capacity;  // of one-byte entries
    std::size_t blockBytes;
  };
  // The size looked up is the capacity plus 16. 240 + 16 = 256 fits exactly, while 241 + 16 = 257
  // goes to the next class, 256 + 32 = 288. Above 2048 the step is 256: 2288 + 16 = 2304 fits
  // exactly, and 2289 goes to 2560.
  const ClassCase cases[] = {
      {0, 16},      {1, 32},      {16, 32},     {17, 48},     {240, 256},              {241, 288},
      {2048, 2304}, {2288, 2304}, {2289, 2560}, {4096, 4608}, {(1 << 20) - 16, 1 << 20},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.capacity);
    FrameHeap heap;
    const std::size_t empty = heap.BytesInUse();
    static_cast<void>(heap.AllocateList<std::uint8_t>(c.capacity));
    EXPECT_EQ(heap.BytesInUse() - empty, c.blockBytes + 8) << "block and handle slot";
  }
}

// A grown list leaves its old block to the next container of that class, large blocks included.
TEST(FrameHeapTest, GrowthFreesTheOldBlockForReuse) {
  struct Wide {
    std::uint8_t Bytes[2048];
    bool operator==(const Wide&) const = default;
  };
  FrameHeap heap;
  auto list = heap.ResolveList(heap.AllocateList<Wide>(1));
  // The first element fills the list, so the second Add moves it to a block for two and puts the
  // old block on a free list.
  list.Add(Wide{{1}});
  list.Add(Wide{{2}});
  const std::size_t grown = heap.BytesInUse();
  EXPECT_EQ(grown, 2304u + 4608u + 8u) << "2,064 bytes in 2,304; then 4,112 in 4,608";
  // The live and free figures cover blocks alone; the 8 bytes of the handle slot appear in
  // BytesInUse. Used bytes are the header plus the entries that the count covers.
  FrameHeap::Usage usage = heap.Measure();
  EXPECT_EQ(usage.LiveBlockBytes, 4608u);
  EXPECT_EQ(usage.UsedBytes, 16u + 2 * sizeof(Wide));
  EXPECT_EQ(usage.FreeBlockBytes, 2304u);
  static_cast<void>(heap.AllocateList<Wide>(1));
  EXPECT_EQ(heap.BytesInUse(), grown + 8) << "the freed 2,304-byte block is reused";
  usage = heap.Measure();
  EXPECT_EQ(usage.LiveBlockBytes, 4608u + 2304u);
  EXPECT_EQ(usage.UsedBytes, 32u + 2 * sizeof(Wide)) << "an empty list uses its header";
  EXPECT_EQ(usage.FreeBlockBytes, 0u);
  // The old block now belongs to the new list, so these reads show that the elements went along to
  // the larger block.
  EXPECT_EQ(list.Get(0).Bytes[0], 1);
  EXPECT_EQ(list.Get(1).Bytes[0], 2);
}

TEST(FrameHeapTest, FreeReusesHandleAndBlock) {
  FrameHeap heap;
  const auto keep = heap.AllocateList<std::int32_t>(4);
  const auto first = heap.AllocateList<std::int32_t>(4);
  // Leaves a value in the block, so that a reused block that was not cleared would have something
  // to show.
  heap.ResolveList(first).Add(99);
  const std::size_t bytes = heap.BytesInUse();

  EXPECT_TRUE(heap.Free(first));
  EXPECT_FALSE(heap.Free(first)) << "a second free is a no-op";
  FrameList<std::int32_t> view;
  EXPECT_FALSE(heap.TryResolve(first, view));

  // The kinds differ but the block class is the same: four int32 elements and two pairs of int32
  // both take 16 bytes after the header, 32 in all.
  const auto reused = heap.AllocateDictionary<std::int32_t, std::int32_t>(2);
  EXPECT_EQ(reused.Handle, first.Handle);
  EXPECT_EQ(heap.BytesInUse(), bytes) << "a freed block of the same size is reused";
  EXPECT_EQ(heap.ResolveDictionary(reused).Count(), 0) << "reused memory starts empty";
  EXPECT_EQ(heap.ResolveList(keep).Count(), 0);
}

// A view finds its container through the handle at each call, so one resolved earlier notices that
// the handle has been freed. A default-constructed view, which has no heap, throws the same error.
TEST(FrameHeapTest, ViewOfAFreedContainerThrows) {
  FrameHeap heap;
  const auto handle = heap.AllocateList<std::int32_t>(2);
  auto list = heap.ResolveList(handle);
  heap.Free(handle);
  EXPECT_THROW(static_cast<void>(list.Count()), std::invalid_argument);
  EXPECT_THROW(list.Add(1), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(list.At(0)), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(FrameList<std::int32_t>{}.Count()), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(heap.ResolveList(handle)), std::invalid_argument);
}

TEST(FrameHeapTest, GarbageHandlesAreRefused) {
  FrameHeap heap;
  const std::vector<std::uint32_t> sample = BuildSample(heap);
  // The last handle in the sample is the freed one, so it lies inside the table but has no
  // container.
  const std::uint32_t freedHandle = sample.back();
  const FrameHeap before = heap;

  struct HandleCase {
    const char* why;
    std::uint32_t handle;
  };
  const HandleCase cases[] = {
      {"none", FrameHeap::None},
      {"one past the table", static_cast<std::uint32_t>(sample.size() + 1)},
      {"far out of range", 0xFFFFFFFFu},
      {"freed", freedHandle},
  };
  // The Try functions and Free report a bad handle by returning false, while ResolveElements
  // throws. A caller that cannot vouch for a handle can use the former without a try block.
  for (const HandleCase& c : cases) {
    SCOPED_TRACE(c.why);
    FrameList<std::int32_t> list;
    FrameDictionary<EntityHandle, FixedPoint> dict;
    FrameListView<std::int32_t> view;
    EXPECT_FALSE(heap.TryResolve(ListPtr<std::int32_t>{c.handle}, list));
    EXPECT_FALSE(heap.TryResolve(UnitDict{c.handle}, dict));
    EXPECT_FALSE(heap.TryView(ListPtr<std::int32_t>{c.handle}, view));
    EXPECT_THROW(static_cast<void>(heap.ResolveElements(ListPtr<std::int32_t>{c.handle})), std::invalid_argument);
    EXPECT_FALSE(heap.Free(c.handle));
  }
  EXPECT_EQ(heap, before) << "refusals change nothing";

  // Live handles resolved as the wrong kind or element type.
  FrameList<std::int64_t> wideList;
  FrameDictionary<std::int32_t, std::int32_t> intDict;
  FrameList<std::int32_t> narrowList;
  EXPECT_FALSE(heap.TryResolve(ListPtr<std::int64_t>{sample[0]}, wideList)) << "int32 list as int64 list";
  EXPECT_FALSE(heap.TryResolve(DictPtr<std::int32_t, std::int32_t>{sample[0]}, intDict)) << "list as dictionary";
  EXPECT_FALSE(heap.TryResolve(ListPtr<std::int32_t>{sample[2]}, narrowList)) << "dictionary as list";
  // Key and value are checked apart: here the key type is right and the value is not, and further
  // down it is the other way round. A check of the entry's total size alone could confuse two such
  // dictionaries.
  FrameDictionary<EntityHandle, std::int32_t> narrowValues;
  EXPECT_FALSE(heap.TryResolve(DictPtr<EntityHandle, std::int32_t>{sample[2]}, narrowValues)) << "same key, other value";
  FrameDictionary<std::int32_t, FixedPoint> narrowKeys;
  EXPECT_FALSE(heap.TryResolve(DictPtr<std::int32_t, FixedPoint>{sample[2]}, narrowKeys)) << "same value, other key";
  FrameListView<std::int64_t> wideView;
  EXPECT_FALSE(heap.TryView(ListPtr<std::int64_t>{sample[0]}, wideView)) << "view of the wrong element type";
}

TEST(FrameHeapTest, ViewsReadTheStoredElementsAndCheckTheirIndex) {
  FrameHeap heap;
  const auto handle = heap.AllocateList<std::int32_t>(1);
  auto list = heap.ResolveList(handle);
  FrameListView<std::int32_t> view;
  ASSERT_TRUE(heap.TryView(handle, view));
  EXPECT_TRUE(view.Empty());
  EXPECT_EQ(view.begin(), view.end());
  // The capacity was 1, so these adds move the list; the view is resolved again below before it is
  // read.
  for (std::int32_t v : {7, -3, 7, 12}) list.Add(v);  // grows past its first block

  ASSERT_TRUE(heap.TryView(handle, view));
  EXPECT_EQ(std::vector<std::int32_t>(view.begin(), view.end()), Contents(list));
  EXPECT_EQ(view.Count(), 4);
  EXPECT_EQ(view[3], 12);
  // The value 7 is stored at 0 and at 2, and the first match counts.
  EXPECT_EQ(view.IndexOf(7), 0);
  EXPECT_EQ(view.IndexOf(5), -1);
  EXPECT_EQ(&view[1], &list.At(1)) << "the stored element, not a copy";
  for (std::int32_t bad : {-1, 4}) EXPECT_THROW(static_cast<void>(view[bad]), std::out_of_range) << bad;

  const FrameListView<std::int32_t> fromList = list.View();
  EXPECT_EQ(fromList.begin(), view.begin());
  EXPECT_EQ(fromList.Count(), 4);
  // The span covers the elements in use, not the capacity.
  const std::span<std::int32_t> elements = heap.ResolveElements(handle);
  ASSERT_EQ(elements.size(), 4u);
  elements[2] = 9;
  EXPECT_EQ(list[2], 9) << "elements are written in place";

  heap.Free(handle);
  // View throws for a freed handle and for a list without a heap, whereas TryView returns false
  // and does not write to its output.
  EXPECT_THROW(static_cast<void>(list.View()), std::invalid_argument);
  EXPECT_THROW(static_cast<void>(FrameList<std::int32_t>{}.View()), std::invalid_argument);
  EXPECT_FALSE(heap.TryView(handle, view));
  EXPECT_EQ(view.Count(), 4) << "a refused view is left as it was";
}

TEST(FrameHeapTest, DictionaryKeepsInsertionOrderThroughRemovalsAndUpdates) {
  FrameHeap heap;
  auto dict = heap.ResolveDictionary(heap.AllocateDictionary<EntityHandle, FixedPoint>(2));
  // Trace: after 5, 1, 9, 3, 7 the removals leave 5, 9, 3. Setting 9 again changes its value in
  // place, and 1 is then a new key and goes last, giving 5, 9, 3, 1. Removal therefore has to
  // close the gap instead of moving the last entry into it.
  for (std::int32_t key : {5, 1, 9, 3, 7}) dict.Set(EntityHandle{key, 1}, FixedPoint::FromRaw(key));
  EXPECT_TRUE(dict.Remove(EntityHandle{1, 1}));
  EXPECT_TRUE(dict.Remove(EntityHandle{7, 1}));
  EXPECT_FALSE(dict.Remove(EntityHandle{7, 1}));
  dict.Set(EntityHandle{9, 1}, FixedPoint::FromRaw(90));  // update keeps the position
  dict.Set(EntityHandle{1, 1}, FixedPoint::FromRaw(10));  // re-added goes last
  EXPECT_EQ(Contents(dict), (std::vector<std::pair<std::int32_t, std::int64_t>>{{5, 5}, {9, 90}, {3, 3}, {1, 10}}));

  FixedPoint value;
  EXPECT_TRUE(dict.TryGet(EntityHandle{3, 1}, value));
  EXPECT_EQ(value.Raw, 3);
  EXPECT_FALSE(dict.TryGet(EntityHandle{3, 2}, value)) << "keys compare the whole value";
  EXPECT_FALSE(dict.ContainsKey(EntityHandle{7, 1}));
  dict.Clear();
  EXPECT_EQ(dict.Count(), 0);
  EXPECT_FALSE(dict.ContainsKey(EntityHandle{5, 1}));
}

// Add and Set differ on a key that is present: Add returns false and keeps the stored 40, where
// Set would overwrite it.
TEST(FrameHeapTest, DictionaryAddRefusesARepeatedKey) {
  FrameHeap heap;
  auto dict = heap.ResolveDictionary(heap.AllocateDictionary<std::int32_t, std::int64_t>(4));
  EXPECT_TRUE(dict.Add(4, 40));
  const FrameHeap before = heap;
  EXPECT_FALSE(dict.Add(4, 41));
  // Compares whole heaps, so a refused Add may not grow the dictionary either.
  EXPECT_EQ(heap, before);
  std::int64_t value = 0;
  ASSERT_TRUE(dict.TryGet(4, value));
  EXPECT_EQ(value, 40);
}

TEST(FrameHeapTest, CopyIsIndependentAndAssignmentRollsBack) {
  FrameHeap original;
  const std::vector<std::uint32_t> handles = BuildSample(original);
  const ListPtr<std::int32_t> numbers{handles[0]};
  const UnitDict units{handles[2]};
  const std::vector<std::int32_t> numbersBefore = Contents(original.ResolveList(numbers));
  const auto unitsBefore = Contents(original.ResolveDictionary(units));

  // The copy then goes through growth, writes, a removal, a free and an allocation into the freed
  // handle. The original has to keep its contents and its live Point list through all of it.
  FrameHeap copy = original;
  EXPECT_EQ(copy, original);
  auto list = copy.ResolveList(numbers);
  for (std::int32_t i = 0; i < 50; ++i) list.Add(i);
  list.Set(0, -5);
  copy.ResolveDictionary(units).Remove(EntityHandle{1, 1});
  copy.Free(handles[3]);
  static_cast<void>(copy.AllocateList<Point>(3));

  EXPECT_EQ(Contents(original.ResolveList(numbers)), numbersBefore);
  EXPECT_EQ(Contents(original.ResolveDictionary(units)), unitsBefore);
  FrameList<Point> points;
  EXPECT_TRUE(original.TryResolve(ListPtr<Point>{handles[3]}, points));

  // Assigning the original back undoes all those changes, including the handle table and the free
  // lists, which is how a rollback restores a saved state.
  copy = original;
  EXPECT_EQ(copy, original);
}

// The heap's part of a frame checksum as one digest, from the hashes the heap keeps.
std::uint64_t Checksum(const FrameHeap& heap) {
  // The digest is fed as a byte sink. Finish comes before Digest, so that bytes still waiting in
  // the writer's buffer are counted.
  StreamChecksum hash;
  BitStream writer = BitStream::Writer(hash);
  heap.WriteChecksum(writer);
  writer.Finish();
  return hash.Digest();
}

// The same for a heap read from `heap`'s stream, which keeps no hash: what the state alone gives.
std::uint64_t FreshChecksum(FrameHeap& heap) {
  // Going through the stream carries over the state but no kept hashes, so each one is computed
  // from the bytes. Comparing with Checksum then exposes a kept hash that no longer fits its
  // container.
  FrameHeap read;
  Read(read, Write(heap));
  return Checksum(read);
}

// Each write starts from a heap whose every container hash is kept. A write that left its
// container's hash in place would give the checksum of the state before it (debug builds stop at
// the stale hash instead).
TEST(FrameHeapTest, EveryWriteDropsItsContainersKeptHash) {
  using Handles = std::vector<std::uint32_t>;
  // A plain function pointer, so the rows can hold lambdas as long as these capture nothing.
  struct WriteCase {
    const char* why;
    void (*write)(FrameHeap&, const Handles&);
  };
  // Static, so that the lambdas in the table can use them without a capture, which would stop them
  // from converting to function pointers.
  static constexpr auto Numbers = [](const Handles& h) { return ListPtr<std::int32_t>{h[0]}; };
  static constexpr auto Units = [](const Handles& h) { return UnitDict{h[2]}; };
  // The rows depend on the sample's state. The int32 list has eight elements after growing by
  // doubling to 16, so one more fits; the Point list is full at one element, so an Add has to move
  // it.
  const WriteCase cases[] = {
      {"list Set", [](FrameHeap& heap, const Handles& h) { heap.ResolveList(Numbers(h)).Set(0, 99); }},
      {"list Add within the capacity", [](FrameHeap& heap, const Handles& h) { heap.ResolveList(Numbers(h)).Add(5); }},
      {"list Add that moves the list",
       [](FrameHeap& heap, const Handles& h) { heap.ResolveList(ListPtr<Point>{h[3]}).Add(Point{1, 2}); }},
      {"list RemoveAt", [](FrameHeap& heap, const Handles& h) { heap.ResolveList(Numbers(h)).RemoveAt(1); }},
      {"list Clear", [](FrameHeap& heap, const Handles& h) { heap.ResolveList(Numbers(h)).Clear(); }},
      {"a write through the non-const At",
       [](FrameHeap& heap, const Handles& h) {
         auto list = heap.ResolveList(Numbers(h));
         list.At(2) = -3;
       }},
      {"a write through TryResolve's view",
       [](FrameHeap& heap, const Handles& h) {
         FrameList<std::int32_t> list;
         ASSERT_TRUE(heap.TryResolve(Numbers(h), list));
         list.Set(1, 1234);
       }},
      {"a write through ResolveElements", [](FrameHeap& heap, const Handles& h) { heap.ResolveElements(Numbers(h))[1] = -1; }},
      {"dictionary Set of a present key",
       [](FrameHeap& heap, const Handles& h) { heap.ResolveDictionary(Units(h)).Set(EntityHandle{3, 1}, FixedPoint::FromRaw(1)); }},
      {"dictionary Set of a new key",
       [](FrameHeap& heap, const Handles& h) { heap.ResolveDictionary(Units(h)).Set(EntityHandle{9, 1}, FixedPoint::FromRaw(1)); }},
      {"dictionary Add",
       [](FrameHeap& heap, const Handles& h) { heap.ResolveDictionary(Units(h)).Add(EntityHandle{8, 2}, FixedPoint::FromRaw(2)); }},
      {"dictionary Remove", [](FrameHeap& heap, const Handles& h) { heap.ResolveDictionary(Units(h)).Remove(EntityHandle{4, 1}); }},
      {"dictionary Clear", [](FrameHeap& heap, const Handles& h) { heap.ResolveDictionary(Units(h)).Clear(); }},
      {"Free", [](FrameHeap& heap, const Handles& h) { heap.Free(h[3]); }},
      {"a free, then an allocation into the freed handle",
       [](FrameHeap& heap, const Handles& h) {
         heap.Free(h[3]);
         heap.ResolveList(heap.AllocateList<Point>(1)).Add(Point{3, 4});
       }},
      {"allocations of a reused and a new handle",
       [](FrameHeap& heap, const Handles&) {
         static_cast<void>(heap.AllocateList<std::int64_t>(3));
         static_cast<void>(heap.AllocateDictionary<std::int32_t, std::int32_t>(0));
       }},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.why);
    FrameHeap heap;
    const Handles handles = BuildSample(heap);
    // The first checksum computes the hashes and keeps them; the second, two lines on, has to
    // reach the same digest from the kept ones.
    const std::uint64_t before = Checksum(heap);
    ASSERT_EQ(before, FreshChecksum(heap));
    ASSERT_EQ(Checksum(heap), before) << "from the kept hashes";
    c.write(heap, handles);
    // Shows that the write changed the state at all. Without this a row that wrote nothing would
    // pass the comparison with the fresh checksum.
    EXPECT_NE(Checksum(heap), before);
    EXPECT_EQ(Checksum(heap), FreshChecksum(heap));
  }

  // A view resolved before a checksum and written after it.
  FrameHeap heap;
  const Handles handles = BuildSample(heap);
  // Both views are resolved before the hashes are taken, so dropping a hash when a view is
  // resolved would not be enough: the write itself has to do it.
  auto list = heap.ResolveList(Numbers(handles));
  auto dict = heap.ResolveDictionary(Units(handles));
  const std::uint64_t before = Checksum(heap);
  list.Set(0, 77);
  EXPECT_NE(Checksum(heap), before);
  EXPECT_EQ(Checksum(heap), FreshChecksum(heap));
  // A new baseline, because the list write has already changed the digest. The dictionary's
  // removal must show against this one.
  const std::uint64_t afterList = Checksum(heap);
  dict.Remove(EntityHandle{1, 1});
  EXPECT_NE(Checksum(heap), afterList);
  EXPECT_EQ(Checksum(heap), FreshChecksum(heap));
}

// Kept hashes travel with the bytes they were taken of: a copy, a move, an assignment over a heap
// that kept hashes of other contents (a rollback), and a read.
TEST(FrameHeapTest, CopiesMovesAndReadsKeepOnlyHashesThatHold) {
  FrameHeap original;
  const std::vector<std::uint32_t> handles = BuildSample(original);
  const ListPtr<std::int32_t> numbers{handles[0]};
  const UnitDict units{handles[2]};
  // Fills the hashes of the original, so the copies made from it below carry kept hashes along.
  const std::uint64_t sum = Checksum(original);

  FrameHeap copy = original;
  EXPECT_EQ(Checksum(copy), sum);
  copy.ResolveList(numbers).Set(0, 1);
  EXPECT_NE(Checksum(copy), sum);
  EXPECT_EQ(Checksum(copy), FreshChecksum(copy));
  EXPECT_EQ(Checksum(original), sum);

  // The copy holds a hash of its changed list here. If assignment replaced the bytes alone, that
  // hash would stay and the digest would differ from sum.
  copy = original;  // over a kept hash of the written list
  EXPECT_EQ(Checksum(copy), sum);

  FrameHeap larger;  // more handles than the original, each with a kept hash
  BuildSample(larger);
  for (std::int32_t i = 0; i < 20; ++i) larger.ResolveList(larger.AllocateList<std::int32_t>(1)).Add(i);
  // Called only to fill the hashes of the extra handles, which the smaller heap assigned next does
  // not have.
  static_cast<void>(Checksum(larger));
  larger = original;
  EXPECT_EQ(Checksum(larger), sum);
  // Changes one container and allocates into the handle the sample left free, then compares with a
  // fresh computation, to catch a hash left over from the larger heap's former contents.
  larger.ResolveDictionary(units).Remove(EntityHandle{1, 1});
  static_cast<void>(larger.AllocateList<Point>(2));
  EXPECT_EQ(Checksum(larger), FreshChecksum(larger));
  // Now in the other direction: the target has kept hashes of its own, and the source holds a
  // mixture of kept and newly computed ones.
  original = larger;
  EXPECT_EQ(Checksum(original), Checksum(larger));
  copy = larger;
  EXPECT_EQ(Checksum(copy), Checksum(larger));

  const FrameHeap moved = std::move(copy);
  EXPECT_EQ(Checksum(moved), Checksum(larger));

  FrameHeap read;
  // The target has the same handles but other contents, with hashes kept of them, so a read that
  // left any hash in place would give the wrong digest.
  BuildSample(read);
  read.ResolveList(numbers).Set(0, 123);
  static_cast<void>(Checksum(read));
  Read(read, Write(larger));
  EXPECT_EQ(Checksum(read), Checksum(larger));
}

// Three free blocks of one class after a live list, linked in the order given: heaps that differ
// in the order alone differ only in the free blocks' next offsets.
Bytes FreeChainStream(std::uint32_t second, std::uint32_t third) {
  // All bits set marks the end of a free-block list. Zero cannot serve for that, as it is a valid
  // offset, the one the live block has.
  constexpr std::uint32_t NoBlock = 0xFFFFFFFFu;
  // Four blocks of 32 bytes: the live list at 0, and free blocks at 32, 64 and 96.
  Bytes arena(128, 0);
  auto store = [&arena](std::size_t at, std::uint32_t value) {
    // Writes the value byte by byte, lowest first, whatever the byte order of the machine.
    for (std::size_t i = 0; i < 4; ++i) arena[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  const std::uint32_t header[] = {1, 1 | 4 << 2, 1, 1};  // handle, int32 list, count, capacity
  for (std::size_t i = 0; i < std::size(header); ++i) store(4 * i, header[i]);
  arena[16] = 7;
  for (const std::uint32_t block : {32u, 64u, 96u}) store(block + 4, 32);
  // The list starts at 32 and goes on through the two arguments: with 64 and 96 it runs 32, 64,
  // 96, and with the arguments swapped it runs 32, 96, 64. The next offset sits 8 bytes into a
  // free block, after its size.
  store(32 + 8, second);
  store(second + 8, third);
  store(third + 8, NoBlock);
  BitStream s = BitStream::Writer();
  std::uint32_t fields[] = {128, 1, 0, 0, 0};  // arena bytes, handles, free-handle head, slot 1
  for (std::uint32_t& field : fields) s.Serialize(field);
  for (std::size_t sizeClass = 0; sizeClass < FrameHeap::ClassCount; ++sizeClass) {
    // Classes go up in steps of 16 bytes from 16, so index 1 is the 32-byte class.
    std::uint32_t head = sizeClass == 1 ? 32u : NoBlock;
    s.Serialize(head);
  }
  s.WriteBytes(arena.data(), arena.size());
  return s.TakeBytes();
}

// The checksum stands for every byte of the stream: heaps built by the same calls agree whether
// they keep hashes or not, and heaps whose free lists alone differ do not.
TEST(FrameHeapTest, TheChecksumTellsHeapsApartAsTheirStreamsDo) {
  FrameHeap first;
  FrameHeap second;
  BuildSample(first);
  static_cast<void>(Checksum(first));
  // The first heap has already been hashed and the second has not, so equal digests show that
  // keeping hashes does not affect the result.
  BuildSample(second);
  EXPECT_EQ(Checksum(second), Checksum(first));

  FrameHeap inOrder;
  FrameHeap swapped;
  Read(inOrder, FreeChainStream(64, 96));
  Read(swapped, FreeChainStream(96, 64));
  // Both heaps hold the same list, but their next allocations would take blocks in a different
  // order, so they are different states.
  ASSERT_NE(inOrder, swapped);
  EXPECT_NE(Checksum(inOrder), Checksum(swapped));
}

#ifndef NDEBUG
// A span from ResolveElements kept past a checksum writes where the heap cannot see it: debug
// builds stop at the next checksum, naming the handle.
TEST(FrameHeapDeathTest, AWriteThroughASpanKeptPastAChecksumStopsDebugBuilds) {
  FrameHeap heap;
  const std::vector<std::uint32_t> handles = BuildSample(heap);
  const std::span<std::int32_t> elements = heap.ResolveElements(ListPtr<std::int32_t>{handles[0]});
  // Resolving the span dropped the hash; this checksum takes it again and keeps it. The write that
  // follows goes straight to memory, and no call tells the heap.
  static_cast<void>(Checksum(heap));
  elements[0] = -9;
  // The statement runs in a child process that is expected to die, and the text must appear in its
  // error output.
  EXPECT_DEATH(static_cast<void>(Checksum(heap)), "kept hash of handle 1 is stale");
}
#endif

TEST(FrameHeapTest, SerializeRoundTripRebuildsAnIdenticalHeap) {
  FrameHeap original;
  BuildSample(original);
  const Bytes bytes = Write(original);

  BitStream measurer = BitStream::Measurer();
  original.Serialize(measurer);
  // The measurer counts bits without storing anything, so the count is rounded up to whole bytes
  // before the comparison.
  EXPECT_EQ((measurer.BitPosition() + 7) / 8, bytes.size());

  FrameHeap restored;
  BuildSample(restored);
  // Handle 1 is the sample's int32 list. The extra element makes the target differ, so a read that
  // did nothing would be noticed.
  restored.ResolveList(ListPtr<std::int32_t>{1}).Add(123);  // differs before the read
  Read(restored, bytes);
  EXPECT_EQ(restored, original);

  // Both continue alike: same handles, same block reuse.
  EXPECT_EQ(BuildSample(restored), BuildSample(original));
  // Building on top uses up free handles and blocks, so this second comparison also covers the
  // order in which the restored free lists hand them out.
  EXPECT_EQ(restored, original);
}

TEST(FrameHeapTest, EmptyHeapRoundTrips) {
  FrameHeap empty;
  FrameHeap restored;
  BuildSample(restored);
  Read(restored, Write(empty));
  EXPECT_EQ(restored, empty);
  // Reading an empty heap has to clear the old handle table as well, so numbering begins at 1
  // again.
  EXPECT_EQ(restored.AllocateList<std::int32_t>(1).Handle, 1u);
}

// Keeps what a streaming writer hands over, and the longest single piece.
struct RecordingSink final : ByteSink {
  Bytes Received;
  std::size_t Longest = 0;
  void Consume(const std::uint8_t* bytes, std::size_t count) override {
    Received.insert(Received.end(), bytes, bytes + count);
    Longest = std::max(Longest, count);
  }
};

// The arena goes to a sink as one piece, straight from the heap: a copy through the writer's buffer
// would arrive in pieces no longer than that buffer (a few KB).
TEST(FrameHeapTest, AStreamingWriterHandsTheArenaOverInOnePiece) {
  FrameHeap heap;
  BuildSample(heap);
  // 4000 elements of 8 bytes give a block of over 32,000 bytes, well above the size of the
  // writer's buffer.
  auto big = heap.ResolveList(heap.AllocateList<std::int64_t>(4000));
  for (std::int32_t i = 0; i < 3000; ++i) big.Add(i);
  RecordingSink sink;
  BitStream streamed = BitStream::Writer(sink);
  heap.Serialize(streamed);
  streamed.Finish();
  EXPECT_EQ(sink.Received, Write(heap));
  // The arena holds at least all live blocks, so a piece this long can only have come from handing
  // it over whole.
  EXPECT_GE(sink.Longest, heap.Measure().LiveBlockBytes);
  // Guards the check above: with a small arena a buffered copy could arrive in one piece too.
  EXPECT_GT(heap.Measure().LiveBlockBytes, 32000u);
}

// The fields of a serialised heap: by default the heap that CraftedHeap() builds, a live list's
// 32-byte block at offset 0 and a free block after it. Each corruption case changes one field.
struct StreamFields {
  std::uint32_t ArenaBytes = 64;
  std::uint32_t SlotCount = 2;
  // Handles are numbered from 1, so 2 names the second slot, and 0 stands for an empty chain.
  std::uint32_t FreeHandleHead = 2;
  std::uint32_t FirstSlotOffset = 0;  // the live list's block
  std::uint32_t FirstSlotNext = 0;
  bool SecondSlotLive = false;
  std::uint32_t SecondSlotOffset = 32;  // written while slot 2 is live
  std::uint32_t FreeSlotNext = 0;       // written while slot 2 is free
  std::size_t FreeClass = 1;            // the free-block list FreeBlockHead heads; the others are empty
  std::uint32_t FreeBlockHead = 32;
  // This and the next five fields make up the live block's header. The handle repeats what the
  // table says, so that a reader can check each against the other.
  std::uint32_t LiveHandle = 1;
  // 1 is a list and 2 a dictionary. A list keeps its element size in KeySize and has a ValueSize
  // of zero.
  std::uint32_t Kind = 1;
  std::uint32_t KeySize = 4;
  std::uint32_t ValueSize = 0;
  std::uint32_t Count = 1;
  std::uint32_t Capacity = 1;
  std::uint32_t FreeAt = 32;
  std::uint32_t FreeSize = 32;
  std::uint32_t FreeNext = 0xFFFFFFFFu;
  std::uint32_t StrayByteAt = 0;  // an arena offset given a non-zero byte; 0 for none
  std::uint32_t MissingBytes = 0;  // cut from the arena's end, and so from the stream's
};

// Counts, the handle table, the free-block heads, then the arena: the live block's header (handle,
// type word, count, capacity) and first entry byte (7), and the free block's (no handle, size, next
// free offset, zero). An arena too large to build in a test is written as the blocks alone.
Bytes Craft(StreamFields f) {
  Bytes arena(f.FreeAt + 16, 0);
  auto store = [&arena](std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) arena[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  // Packs three values into one word: the kind in the lowest two bits, the key size from bit 2 and
  // the value size from bit 17. For the int32 list this is 1 + 4 * 4 = 17.
  const std::uint32_t type = f.Kind | f.KeySize << 2 | f.ValueSize << 17;
  const std::uint32_t header[] = {f.LiveHandle, type, f.Count, f.Capacity};
  for (std::size_t i = 0; i < std::size(header); ++i) store(4 * i, header[i]);
  // Without an entry that has bytes, offset 16 is unused space or, with a capacity of 0, the start
  // of the free block, and has to stay zero. The product is taken in 64 bits so that large field
  // values cannot wrap it.
  if (std::uint64_t{f.Count} * (std::uint64_t{f.KeySize} + f.ValueSize) > 0) arena[16] = 7;
  store(f.FreeAt + 4, f.FreeSize);
  store(f.FreeAt + 8, f.FreeNext);
  // The stream still states ArenaBytes in full, so bytes cut here leave it shorter than it claims.
  // A small ArenaBytes can also cut off the free block.
  if (f.ArenaBytes <= (1u << 16)) arena.resize(f.ArenaBytes - f.MissingBytes, 0);
  // Comes after the resize, so that the offset may lie anywhere in the final arena; at throws if
  // it does not.
  if (f.StrayByteAt != 0) arena.at(f.StrayByteAt) = 1;

  BitStream s = BitStream::Writer();
  s.Serialize(f.ArenaBytes);
  s.Serialize(f.SlotCount);
  s.Serialize(f.FreeHandleHead);
  s.Serialize(f.FirstSlotOffset);
  s.Serialize(f.FirstSlotNext);
  // An offset of all ones marks a free slot. A live slot has a next handle of 0, since only free
  // slots are chained.
  std::uint32_t secondOffset = f.SecondSlotLive ? f.SecondSlotOffset : 0xFFFFFFFFu;
  std::uint32_t secondNext = f.SecondSlotLive ? 0 : f.FreeSlotNext;
  s.Serialize(secondOffset);
  s.Serialize(secondNext);
  for (std::size_t sizeClass = 0; sizeClass < FrameHeap::ClassCount; ++sizeClass) {
    std::uint32_t head = sizeClass == f.FreeClass ? f.FreeBlockHead : 0xFFFFFFFFu;
    s.Serialize(head);
  }
  s.WriteBytes(arena.data(), arena.size());
  return s.TakeBytes();
}

FrameHeap CraftedHeap() {
  FrameHeap heap;
  // One int32 needs 16 + 4 = 20 bytes and gets a 32-byte block at offset 0. The second list takes
  // the block at 32, and freeing it puts that block and handle 2 on the free lists, as in the
  // defaults of StreamFields.
  heap.ResolveList(heap.AllocateList<std::int32_t>(1)).Add(7);
  heap.Free(heap.AllocateList<std::int32_t>(1));
  return heap;
}

TEST(FrameHeapTest, CraftedStreamsMatchTheHeapsTheyDescribe) {
  struct AcceptCase {
    const char* why;
    void (*change)(StreamFields&);
    FrameHeap (*build)();
  };
  // These rows tie Craft to the heap's real layout, so the refusals tested further on can be put
  // down to the changed field. In the dictionary row the entry's first byte is the 7, which makes
  // the key 7, lowest byte first, and the value 0.
  const AcceptCase cases[] = {
      {"a list of one element and a free block", [](StreamFields&) {}, CraftedHeap},
      {"an empty list of capacity 0 is a header alone",
       [](StreamFields& f) {
         f.Capacity = 0;
         f.Count = 0;
         // A capacity of 0 needs the 16-byte header alone, so the free block moves up to 16 and
         // the arena ends at 16 + 32 = 48.
         f.FreeAt = 16;
         f.FreeBlockHead = 16;
         f.ArenaBytes = 48;
       },
       [] {
         FrameHeap heap;
         static_cast<void>(heap.AllocateList<std::int32_t>(0));
         heap.Free(heap.AllocateList<std::int32_t>(1));
         return heap;
       }},
      {"a dictionary entry",
       [](StreamFields& f) {
         f.Kind = 2;
         f.ValueSize = 4;
       },
       [] {
         FrameHeap heap;
         heap.ResolveDictionary(heap.AllocateDictionary<std::int32_t, std::int32_t>(1)).Add(7, 0);
         heap.Free(heap.AllocateList<std::int32_t>(1));
         return heap;
       }},
  };
  for (const AcceptCase& c : cases) {
    SCOPED_TRACE(c.why);
    StreamFields fields;
    c.change(fields);
    FrameHeap heap;
    Read(heap, Craft(fields));
    EXPECT_EQ(heap, c.build());
  }
}

TEST(FrameHeapTest, InconsistentStreamsAreRefused) {
  struct CorruptCase {
    const char* why;
    const char* reason;  // part of the error text, so a case fails for its own fault
    void (*corrupt)(StreamFields&);
  };
  // Each row is meant to reach one particular check, named by its reason. A capacity of 100 needs
  // 16 + 400 = 416 bytes, more than the arena's 64. A capacity of 9 needs 52 and gets 64, which
  // fits the arena but takes in the free block, whose header bytes then count as unused space that
  // is not zero.
  const CorruptCase cases[] = {
      {"count above capacity would let Add write past the block", "count or capacity",
       [](StreamFields& f) { f.Count = 2; }},
      {"count above a capacity of 0", "count or capacity",
       [](StreamFields& f) {
         // Clears the capacity together with a count of 1, since a capacity of 0 is legal by
         // itself for an empty list.
         f.Capacity = 0;
         f.Count = 1;
       }},
      {"capacity above what an int32 holds", "count or capacity", [](StreamFields& f) { f.Capacity = 0x80000000u; }},
      {"capacity past the largest block", "count or capacity", [](StreamFields& f) { f.Capacity = 0x7FFFFFFFu; }},
      {"capacity whose block runs past the arena", "past the arena", [](StreamFields& f) { f.Capacity = 100; }},
      {"capacity whose block takes in the next block", "unused container bytes not zero",
       [](StreamFields& f) { f.Capacity = 9; }},
      {"container kind zero", "container kind", [](StreamFields& f) { f.Kind = 0; }},
      {"unknown container kind", "container kind", [](StreamFields& f) { f.Kind = 3; }},
      {"list with a value size", "list element size", [](StreamFields& f) { f.ValueSize = 4; }},
      {"element size zero", "list element size", [](StreamFields& f) { f.KeySize = 0; }},
      {"dictionary without a value size", "dictionary entry size", [](StreamFields& f) { f.Kind = 2; }},
      {"dictionary without a key size", "dictionary entry size",
       [](StreamFields& f) {
         // The value size is given, so that the missing key size is the only thing wrong with the
         // dictionary.
         f.Kind = 2;
         f.KeySize = 0;
         f.ValueSize = 4;
       }},
      {"free block size off the block alignment", "block size", [](StreamFields& f) { f.FreeSize = 40; }},
      {"free block size between two coarse classes", "block size",
       [](StreamFields& f) {
         // 272 is a multiple of 16 but lies between the classes 256 and 288. The arena is extended
         // to 32 + 272 = 304, so that the block does not fail for running past the end.
         f.FreeSize = 272;
         f.ArenaBytes = 304;
       }},
      {"free block size below the smallest block", "block size", [](StreamFields& f) { f.FreeSize = 8; }},
      {"free block size zero", "block size", [](StreamFields& f) { f.FreeSize = 0; }},
      {"live block past the arena end", "past the arena", [](StreamFields& f) { f.ArenaBytes = 16; }},
      {"free block past the arena end", "past the arena", [](StreamFields& f) { f.ArenaBytes = 48; }},
      {"arena above the cap", "arena too large", [](StreamFields& f) { f.ArenaBytes = 0x80000000u; }},
      {"arena a block above what a heap holds", "arena too large",
       [](StreamFields& f) { f.ArenaBytes = FrameHeap::MaxArenaBytes + 16; }},
      {"handle count beyond the stream", "handle count", [](StreamFields& f) { f.SlotCount = 0x10000000u; }},
      {"block handle out of range", "block handle out of range", [](StreamFields& f) { f.LiveHandle = 3; }},
      {"block claims a free handle", "not live at this offset", [](StreamFields& f) { f.LiveHandle = 2; }},
      {"table places a live handle at another block", "not live at this offset",
       [](StreamFields& f) { f.FirstSlotOffset = 32; }},
      {"live handle with a next free handle", "live handle with a next free handle",
       [](StreamFields& f) { f.FirstSlotNext = 2; }},
      {"live handle without a block", "live handle without a block",
       [](StreamFields& f) {
         // Slot 2 now claims offset 32, where a free block lies. The free-handle chain is emptied
         // as well, or the read could fail for a chain that leads to a live handle.
         f.SecondSlotLive = true;
         f.FreeHandleHead = 0;
       }},
      {"free-handle chain starts at a live handle", "free-handle chain", [](StreamFields& f) { f.FreeHandleHead = 1; }},
      {"free-handle chain loops", "free-handle chain", [](StreamFields& f) { f.FreeSlotNext = 2; }},
      {"free handle out of range", "free handle out of range", [](StreamFields& f) { f.FreeSlotNext = 9; }},
      {"free handle left off the chain", "missing from the chain", [](StreamFields& f) { f.FreeHandleHead = 0; }},
      {"free list points at a live block", "free-block list", [](StreamFields& f) { f.FreeBlockHead = 0; }},
      {"free list points inside a block", "free-block list", [](StreamFields& f) { f.FreeBlockHead = 48; }},
      {"free list points off the block alignment", "free-block list", [](StreamFields& f) { f.FreeBlockHead = 36; }},
      {"free list loops", "free-block list", [](StreamFields& f) { f.FreeNext = 32; }},
      {"free block on another class's list", "free-block list", [](StreamFields& f) { f.FreeClass = 2; }},
      {"free block left off the lists", "missing from the lists",
       [](StreamFields& f) { f.FreeBlockHead = 0xFFFFFFFFu; }},
      {"the arena's last byte missing from the stream", "past the end of the stream",
       [](StreamFields& f) { f.MissingBytes = 1; }},
      {"a byte in an entry past the count", "unused container bytes not zero",
       [](StreamFields& f) {
         // With a count of 0 Craft leaves out the 7, and the stray byte then sits in the first
         // entry, inside the capacity but past the count.
         f.Count = 0;
         f.StrayByteAt = 16;
       }},
      {"a byte at the end of a live block's capacity", "unused container bytes not zero",
       [](StreamFields& f) { f.StrayByteAt = 31; }},
      {"a byte in a free block's zero word", "free block bytes not zero", [](StreamFields& f) { f.StrayByteAt = 44; }},
      {"a byte at the end of a free block", "free block bytes not zero", [](StreamFields& f) { f.StrayByteAt = 63; }},
  };
  for (const CorruptCase& c : cases) {
    SCOPED_TRACE(c.why);
    StreamFields fields;
    c.corrupt(fields);
    // The target starts with contents of its own, so the final comparison shows that a refused
    // read leaves them whole and not merely that the heap ends up empty.
    FrameHeap heap = CraftedHeap();
    const FrameHeap before = heap;
    try {
      Read(heap, Craft(fields));
      ADD_FAILURE() << "accepted";
    } catch (const BitStreamError& e) {
      // EXPECT_THROW would not look at the text, and a stream refused for another reason would
      // then pass unnoticed.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
    EXPECT_EQ(heap, before);
  }
}

// Uses every handle the heap might hold as each container type, so a heap built from bad bytes that
// was wrongly accepted shows up as an out-of-bounds access under the sanitizers.
void Exercise(FrameHeap& heap) {
  // The sample uses only a few handles, but a damaged stream may describe more; handles that are
  // not live or have another type are passed over by TryResolve.
  for (std::uint32_t handle = 1; handle < 64; ++handle) {
    FrameList<std::int32_t> list;
    if (heap.TryResolve(ListPtr<std::int32_t>{handle}, list)) {
      for (std::int32_t i = 0; i < list.Count(); ++i) static_cast<void>(list.Contains(list[i]));
      // Twenty adds fill up spare capacity and then force growth in a small list, which uses the
      // free lists that came from the stream. They also make sure there is an element for
      // RemoveAt(0).
      for (std::int32_t i = 0; i < 20; ++i) list.Add(i);
      list.RemoveAt(0);
    }
    FrameDictionary<EntityHandle, FixedPoint> dict;
    if (heap.TryResolve(UnitDict{handle}, dict)) {
      for (auto entry : dict) static_cast<void>(dict.ContainsKey(entry.Key));
      // The second part of these keys is 9, where the sample uses 1, so in an undamaged dictionary
      // they are all new and make it grow.
      for (std::int32_t i = 0; i < 20; ++i) dict.Set(EntityHandle{i, 9}, FixedPoint::FromRaw(i));
    }
  }
  // Free returns false for a handle that is not live, so the loop needs no test of its own.
  // Afterwards BuildSample allocates from whatever free handles and blocks the damaged stream and
  // these frees have left.
  for (std::uint32_t handle = 1; handle < 64; ++handle) heap.Free(handle);
  static_cast<void>(BuildSample(heap));
  FrameHeap reread;
  // A heap that has been through all this must still write a stream that its own reader accepts
  // and that restores it exactly.
  Read(reread, Write(heap));
  EXPECT_EQ(reread, heap);
}

TEST(FrameHeapTest, TruncatedStreamsThrowAndLeaveTheHeapUnchanged) {
  FrameHeap source;
  BuildSample(source);
  const Bytes bytes = Write(source);
  FrameHeap target;
  target.ResolveList(target.AllocateList<std::int32_t>(3)).Add(5);
  const FrameHeap before = target;
  // Tries every proper prefix, from no bytes at all to one byte short, so the stream ends once
  // inside each field. The target has a list of its own, which must survive each attempt.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    const Bytes truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_THROW(Read(target, truncated), BitStreamError);
    EXPECT_EQ(target, before);
  }
}

TEST(FrameHeapTest, CorruptedStreamsAreRefusedOrYieldAUsableHeap) {
  FrameHeap source;
  BuildSample(source);
  const Bytes bytes = Write(source);
  const FrameHeap empty;
  std::size_t refused = 0;
  std::size_t accepted = 0;
  // A damaged stream has two permitted outcomes: refused, with the target still empty, or
  // accepted, with a heap that stands up to Exercise. An exception of another type is not caught
  // and fails the test.
  auto check = [&](const Bytes& corrupted) {
    FrameHeap target;
    try {
      Read(target, corrupted);
    } catch (const BitStreamError&) {
      ++refused;
      EXPECT_EQ(target, empty);
      return;
    }
    ++accepted;
    Exercise(target);
  };
  // Flips one bit at a time over the whole stream, which reaches counts, offsets, sizes and entry
  // data alike.
  for (std::size_t bit = 0; bit < bytes.size() * 8; ++bit) {
    SCOPED_TRACE(bit);
    Bytes corrupted = bytes;
    corrupted[bit / 8] = static_cast<std::uint8_t>(corrupted[bit / 8] ^ (1u << (bit % 8)));
    check(corrupted);
  }
  // Sets whole bytes to all ones, which turns small fields into large values that a single flipped
  // bit does not produce.
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    SCOPED_TRACE(at);
    Bytes corrupted = bytes;
    corrupted[at] = 0xFF;
    check(corrupted);
  }
  // Both outcomes occur: header flips are refused, entry-byte flips are legal data.
  EXPECT_GT(refused, 0u);
  EXPECT_GT(accepted, 0u);
}

}  // namespace
}  // namespace lockstep
