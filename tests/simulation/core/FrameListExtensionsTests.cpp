/*
 * Checks the helpers for lists that live in a frame's heap and are named by ListPtr handles. A
 * handle must be resolved to a FrameList view before entries can be touched, and copying a handle
 * does not copy the list, so freeing and duplicating have to follow nested handles. Owner and
 * Shrinker provide the Deinitialize and Duplicate members that the helpers call. The shuffle tests
 * replay the random generator next to the helper, because the number of draws is part of the
 * result.
 */
#include "simulation/core/FrameListExtensions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FrameRandom.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FrameList;
using lockstep::FrameRandom;
using lockstep::ListPtr;

// Equal state means that both generators have made the same number of draws from the same start
// and will continue alike.
bool SameState(const FrameRandom& a, const FrameRandom& b) { return a.State0 == b.State0 && a.State1 == b.State1; }

// A record that owns one list, with the life cycle of the effect and condition records.
struct Owner {
  std::int32_t Id;
  // Copying an Owner copies this handle, so both copies would refer to one list; a separate list
  // takes a call to Duplicate.
  ListPtr<std::int32_t> Items;

  // Frees the owned list but not the Owner itself, which lies by value inside the outer list.
  void Deinitialize(Frame& frame) { frame.Heap().Free(Items); }
  [[nodiscard]] Owner Duplicate(Frame& frame) const { return {Id, FrameListExtensions::DuplicateList(Items, frame)}; }
};

// A record whose Deinitialize removes the last entry of the list that holds it, and logs its id.
struct Shrinker {
  std::int32_t Id;
  // The handle of the list this entry is stored in, so that Deinitialize can shrink that list
  // while it is being walked.
  ListPtr<Shrinker> Outer;
  // Points to a vector of the test, which has to outlive the list's deinitialization.
  std::vector<std::int32_t>* Log;

  void Deinitialize(Frame& frame) {
    Log->push_back(Id);
    FrameList<Shrinker> outer = frame.Heap().ResolveList(Outer);
    outer.RemoveAt(outer.Count() - 1);
  }
};

class FrameListExtensionsTest : public ::testing::Test {
 protected:
  // No systems are needed: the tests use just the frame's heap.
  FrameListExtensionsTest() : context_(RuntimeConfig{}, std::vector<SystemPtr>{}), frame_(context_) {}

  template <typename T>
  ListPtr<T> Make(const std::vector<T>& values, std::int32_t capacity = 8) {
    // The default capacity of 8 holds the longest list made here, which has 7 entries, and differs
    // from the exact capacities that the copies are expected to have.
    const ListPtr<T> ptr = frame_.Heap().AllocateList<T>(capacity);
    FrameList<T> list = frame_.Heap().ResolveList(ptr);
    for (const T& v : values) list.Add(v);
    return ptr;
  }

  // Copies the entries out, so the result can be compared after the list has been changed or
  // freed.
  template <typename T>
  std::vector<T> Read(ListPtr<T> ptr) {
    const FrameList<T> list = frame_.Heap().ResolveList(ptr);
    std::vector<T> out;
    for (std::int32_t i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
    return out;
  }

  template <typename T>
  bool IsLive(ListPtr<T> ptr) {
    // The view is thrown away; what counts is whether the handle still resolves. TryResolve
    // reports a freed handle by returning false, where Resolve throws.
    FrameList<T> view;
    return frame_.Heap().TryResolve(ptr, view);
  }

  // Empty items still give a live list of their own, which is not the same as handle 0.
  Owner MakeOwner(std::int32_t id, const std::vector<std::int32_t>& items) { return {id, Make(items)}; }

  SimulationContext context_;
  Frame frame_;
};

TEST_F(FrameListExtensionsTest, ResolveGivesTheViewOfTheHandle) {
  const ListPtr<std::uint16_t> list = Make<std::uint16_t>({4, 5});
  const FrameList<std::uint16_t> view = FrameListExtensions::Resolve(list, frame_);
  // The view remembers its handle, so one can get back from the view to the list.
  EXPECT_EQ(view.Ptr(), list);
  EXPECT_EQ(view.Get(1), 5);

  const auto dictPtr = frame_.Heap().AllocateDictionary<std::uint16_t, lockstep::FixedPoint>(2);
  frame_.Heap().ResolveDictionary(dictPtr).Set(3, lockstep::FixedPoint::FromInt(9));
  lockstep::FixedPoint value;
  EXPECT_TRUE(FrameListExtensions::Resolve(dictPtr, frame_).TryGet(3, value));
  EXPECT_EQ(value, lockstep::FixedPoint::FromInt(9));

  // A freed handle must be refused and not lead to whatever the heap keeps there afterwards.
  frame_.Heap().Free(list);
  EXPECT_THROW((void)FrameListExtensions::Resolve(list, frame_), std::invalid_argument) << "a freed handle";
}

TEST_F(FrameListExtensionsTest, DeinitializeFreesWhatEveryElementOwnsAndTheList) {
  const Owner a = MakeOwner(1, {1, 2});
  // The second owner holds an empty list, which has to be freed like a filled one.
  const Owner b = MakeOwner(2, {});
  const ListPtr<Owner> list = Make<Owner>({a, b});
  FrameListExtensions::Deinitialize(list, frame_);
  EXPECT_FALSE(IsLive(a.Items));
  EXPECT_FALSE(IsLive(b.Items));
  EXPECT_FALSE(IsLive(list));

  // Snapshot of the complete heap, so the comparison would also show an allocation or a free that
  // has nothing to do with the handle passed.
  const lockstep::FrameHeap before = frame_.Heap();
  FrameListExtensions::Deinitialize(ListPtr<Owner>{0}, frame_);
  EXPECT_TRUE(frame_.Heap() == before) << "handle 0 is no list: nothing happens";
}

TEST_F(FrameListExtensionsTest, DeinitializeReadsTheCountAgainAfterEachElement) {
  // Four entries, each removing the last one: entries 0 and 1 run, then the list has 2 entries.
  std::vector<std::int32_t> log;
  const ListPtr<Shrinker> list = frame_.Heap().AllocateList<Shrinker>(4);
  FrameList<Shrinker> view = frame_.Heap().ResolveList(list);
  // The entries carry the handle of the very list they are added to, and they log into the local
  // vector.
  for (std::int32_t id = 0; id < 4; ++id) view.Add({id, list, &log});
  FrameListExtensions::Deinitialize(list, frame_);
  // The count is 4 before entry 0 runs, 3 before entry 1 and 2 after it, so index 2 is no longer
  // inside. A count read once at the start would go on to entries that have been removed.
  EXPECT_EQ(log, (std::vector<std::int32_t>{0, 1}));
  EXPECT_FALSE(IsLive(list));
}

TEST_F(FrameListExtensionsTest, DuplicateCopiesEachElementDeeply) {
  const ListPtr<Owner> source = Make<Owner>({MakeOwner(1, {10, 11}), MakeOwner(2, {20})});
  const ListPtr<Owner> copy = FrameListExtensions::Duplicate(source, frame_);
  ASSERT_NE(copy, source);
  // The source has capacity 8 and 2 entries, so a capacity of 2 shows that the copy is sized by
  // the count and not by the source's capacity.
  EXPECT_EQ(FrameListExtensions::Resolve(copy, frame_).Capacity(), 2) << "allocated once at the final size";

  const std::vector<Owner> original = Read(source);
  const std::vector<Owner> copied = Read(copy);
  ASSERT_EQ(copied.size(), 2u);
  for (std::size_t i = 0; i < copied.size(); ++i) {
    EXPECT_EQ(copied[i].Id, original[i].Id);
    EXPECT_NE(copied[i].Items, original[i].Items) << "each element's list is a new list";
    EXPECT_EQ(Read(copied[i].Items), Read(original[i].Items));
  }
  // Writes through the copy and then reads the source: if both still shared one list, the 99 would
  // appear there.
  frame_.Heap().ResolveList(copied[0].Items).Set(0, 99);
  EXPECT_EQ(Read(original[0].Items), (std::vector<std::int32_t>{10, 11})) << "the source is untouched";
}

TEST_F(FrameListExtensionsTest, PlainCopiesKeepTheValues) {
  // The repeated handle checks that a copy keeps duplicates and their order.
  const std::vector<EntityHandle> entities{{3, 1}, {7, 2}, {3, 1}};
  const ListPtr<EntityHandle> entityList = Make(entities);
  const ListPtr<EntityHandle> entityCopy = FrameListExtensions::Duplicate(entityList, frame_);
  EXPECT_NE(entityCopy, entityList);
  EXPECT_EQ(Read(entityCopy), entities);

  // An enumeration has no Duplicate member, so DuplicateList copies its values as they are.
  enum class Kind : std::int32_t { A = 1, B = 2 };
  const ListPtr<Kind> kinds = Make<Kind>({Kind::B, Kind::A});
  const ListPtr<Kind> kindCopy = FrameListExtensions::DuplicateList(kinds, frame_);
  EXPECT_NE(kindCopy, kinds);
  EXPECT_EQ(Read(kindCopy), (std::vector<Kind>{Kind::B, Kind::A}));
  EXPECT_EQ(FrameListExtensions::Resolve(kindCopy, frame_).Capacity(), 2);
}

// An empty list and no list are different things. Copying an empty list gives a new handle to
// another empty list, while copying handle 0 gives handle 0 and allocates nothing. In both cases
// the copy can be treated like its source.
TEST_F(FrameListExtensionsTest, CopiesOfAnEmptyListAndOfNoList) {
  const ListPtr<Owner> emptyOwners = Make<Owner>({});
  const ListPtr<std::int32_t> emptyInts = Make<std::int32_t>({});
  const ListPtr<EntityHandle> emptyEntities = Make<EntityHandle>({});
  const ListPtr<Owner> ownerCopy = FrameListExtensions::Duplicate(emptyOwners, frame_);
  const ListPtr<std::int32_t> intCopy = FrameListExtensions::DuplicateList(emptyInts, frame_);
  const ListPtr<EntityHandle> entityCopy = FrameListExtensions::Duplicate(emptyEntities, frame_);
  EXPECT_NE(ownerCopy, emptyOwners);
  EXPECT_NE(intCopy, emptyInts);
  EXPECT_NE(entityCopy, emptyEntities);
  for (const std::int32_t capacity : {FrameListExtensions::Resolve(ownerCopy, frame_).Capacity(),
                                      FrameListExtensions::Resolve(intCopy, frame_).Capacity(),
                                      FrameListExtensions::Resolve(entityCopy, frame_).Capacity()}) {
    EXPECT_EQ(capacity, 0) << "a new, empty list of capacity 0";
  }
  EXPECT_EQ(FrameListExtensions::Resolve(ownerCopy, frame_).Count(), 0);

  const lockstep::FrameHeap before = frame_.Heap();
  EXPECT_TRUE(FrameListExtensions::Duplicate(ListPtr<Owner>{0}, frame_).IsNone());
  EXPECT_TRUE(FrameListExtensions::DuplicateList(ListPtr<std::int32_t>{0}, frame_).IsNone());
  EXPECT_TRUE(FrameListExtensions::Duplicate(ListPtr<EntityHandle>{0}, frame_).IsNone());
  EXPECT_TRUE(frame_.Heap() == before) << "no list is allocated for handle 0";
}

TEST_F(FrameListExtensionsTest, RemoveRangeOnlyWithinTheList) {
  // 1 + Max overflows a 32-bit integer. If the sum wrapped to a negative number, it would pass as
  // being inside the list, so the range check must not rely on it.
  constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
  struct Case {
    const char* why;
    std::int32_t index, count;
    std::vector<std::int32_t> expected;
  };
  // A range that does not fit is ignored as a whole and not cut down to what fits: index 4 with
  // count 2 leaves even entry 4 in place.
  const Case cases[] = {
      {"entries 3 and 4", 3, 2, {0, 1, 2}},
      {"a range from the start", 0, 2, {2, 3, 4}},
      {"the whole list", 0, 5, {}},
      {"one past the end: unchanged", 4, 2, {0, 1, 2, 3, 4}},
      {"an empty range at the end", 5, 0, {0, 1, 2, 3, 4}},
      {"a negative index: unchanged", -1, 2, {0, 1, 2, 3, 4}},
      {"a negative count: unchanged", 2, -1, {0, 1, 2, 3, 4}},
      {"index + count past the 32-bit range: unchanged", 1, Max, {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    // A fresh list for each row, because a successful removal changes it.
    const ListPtr<std::int32_t> ptr = Make<std::int32_t>({0, 1, 2, 3, 4});
    FrameList<std::int32_t> list = frame_.Heap().ResolveList(ptr);
    FrameListExtensions::RemoveRange(list, c.index, c.count);
    EXPECT_EQ(Read(ptr), c.expected) << c.why;
  }
}

TEST_F(FrameListExtensionsTest, ShuffleOfFewerThanTwoEntriesDrawsNothing) {
  // The same generator is used for both lists, so its state has to be unchanged after the empty
  // list and after the single entry.
  FrameRandom random = FrameRandom::FromSeed(3);
  const FrameRandom before = random;
  for (const std::vector<std::int32_t>& values : {std::vector<std::int32_t>{}, std::vector<std::int32_t>{7}}) {
    const ListPtr<std::int32_t> ptr = Make(values);
    FrameList<std::int32_t> list = frame_.Heap().ResolveList(ptr);
    FrameListExtensions::Shuffle(list, random);
    EXPECT_EQ(Read(ptr), values);
    EXPECT_TRUE(SameState(random, before));
  }
}

// The partner of index 1 is drawn from [0, 1), which can only be 0, so the two entries change
// places for any seed. The draw is made all the same and moves the generator on; leaving it out
// would shift the random numbers that follow.
TEST_F(FrameListExtensionsTest, ShuffleOfTwoAlwaysSwapsWithOneDraw) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    FrameRandom random = FrameRandom::FromSeed(seed);
    // A copy of the generator taken before the shuffle. Making the expected draws on it must end
    // in the same state as the shuffled one.
    FrameRandom replay = random;
    const ListPtr<std::int32_t> ptr = Make<std::int32_t>({1, 2});
    FrameList<std::int32_t> list = frame_.Heap().ResolveList(ptr);
    FrameListExtensions::Shuffle(list, random);
    EXPECT_EQ(Read(ptr), (std::vector<std::int32_t>{2, 1}));
    (void)replay.NextU64();
    EXPECT_TRUE(SameState(random, replay)) << "one draw";
  }
}

TEST_F(FrameListExtensionsTest, ShuffleOfThreeIsACycleDecidedByTheFirstDraw) {
  // k from [0, 2) against index 2, then the bound-1 draw swaps 0 and 1:
  // k = 0 gives [B, C, A], k = 1 gives [C, A, B].
  std::set<std::vector<char>> seen;
  for (std::uint64_t seed = 1; seed <= 40; ++seed) {
    // The loop checks the steps from the end: with k = 0, swapping 2 and 0 gives [C, B, A] and
    // swapping 1 and 0 then gives [B, C, A].
    FrameRandom random = FrameRandom::FromSeed(seed);
    FrameRandom replay = random;
    const ListPtr<char> ptr = Make<char>({'A', 'B', 'C'});
    FrameList<char> list = frame_.Heap().ResolveList(ptr);
    FrameListExtensions::Shuffle(list, random);
    const std::int32_t k = replay.Next(0, 2);
    // The upper bound is exclusive, so this draw has just one possible value, but it must be
    // replayed to bring the state level.
    EXPECT_EQ(replay.Next(0, 1), 0);
    EXPECT_EQ(Read(ptr), k == 0 ? (std::vector<char>{'B', 'C', 'A'}) : (std::vector<char>{'C', 'A', 'B'}));
    EXPECT_TRUE(SameState(random, replay)) << "two draws";
    seen.insert(Read(ptr));
  }
  // Both possible cycles have to turn up among the 40 seeds; otherwise the first draw would not
  // have been seen to decide anything.
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(FrameListExtensionsTest, ShuffleLeavesNoElementInPlace) {
  constexpr std::int32_t Count = 7;
  std::set<std::vector<std::int32_t>> seen;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    FrameRandom random = FrameRandom::FromSeed(seed);
    FrameRandom replay = random;
    std::vector<std::int32_t> values;
    // Entry i starts with the value i, so the shuffled list can be read as a permutation of the
    // indexes.
    for (std::int32_t i = 0; i < Count; ++i) values.push_back(i);
    const ListPtr<std::int32_t> ptr = Make(values);
    FrameList<std::int32_t> list = frame_.Heap().ResolveList(ptr);
    FrameListExtensions::Shuffle(list, random);
    const std::vector<std::int32_t> shuffled = Read(ptr);

    // A single cycle: following the permutation from 0 visits every index before coming back.
    std::int32_t at = 0;
    // Coming back to 0 before step 7 would mean a shorter cycle, and an entry left in place is a
    // cycle of length 1. For three entries, [1, 2, 0] goes 0, 1, 2 and back to 0.
    for (std::int32_t step = 1; step < Count; ++step) {
      at = shuffled[static_cast<std::size_t>(at)];
      ASSERT_NE(at, 0) << "seed " << seed << ": a cycle shorter than the list";
    }
    ASSERT_EQ(shuffled[static_cast<std::size_t>(at)], 0);
    // Repeats the shuffle's draws with bounds from 6 down to 1, six draws for seven entries. The
    // order matters as well as the number, as each draw has its own bound.
    for (std::int32_t n = Count - 1; n >= 1; --n) (void)replay.Next(0, n);
    EXPECT_TRUE(SameState(random, replay)) << "count - 1 draws";
    seen.insert(shuffled);
  }
  // Seven entries have 6! = 720 single cycles. The 200 seeds cannot reach them all, so the test
  // asks for more than 100 different ones.
  EXPECT_GT(seen.size(), 100u) << "the draws reach many of the 720 cycles";
}

}  // namespace
}  // namespace sim
