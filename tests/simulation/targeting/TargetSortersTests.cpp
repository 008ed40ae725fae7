/*
 * Checks target ordering from the bottom up: first the list sorts on plain integers, then sorter
 * keys on units of a frame, then key lists and a whole search. A comparer returns a negative
 * number when its first argument goes first, zero for a tie and a positive number otherwise. A key
 * list asks its next key after a tie. The random and exit keys use the random state of the frame,
 * so some tests copy or rewind that state and compare it after a sort.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/lockstep/FrameRandom.h"
#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/MathUtils.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/targeting/TargetSorters.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "tests/simulation/targeting/TargetSortersFixture.h"

namespace sim::testing::target_sorters {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;

// Orders integers by value / 10, so equal keys show whether the sort keeps every entry.
struct ByTens {
  // Integer division drops the ones digit, and subtracting the two bools gives -1, 0 or 1: 19
  // against 20 is -1, 23 against 27 is 0.
  std::int32_t Compare(std::int32_t a, std::int32_t b) const { return (a / 10 > b / 10) - (a / 10 < b / 10); }
};

// Always equal: any order is fine, but nothing may be lost or duplicated.
struct AllEqual {
  std::int32_t Compare(std::int32_t, std::int32_t) const { return 0; }
};

// Counts comparisons; the count is shared by the copies the sort makes.
struct Counting {
  std::int32_t* count;
  std::int32_t Compare(std::int32_t a, std::int32_t b) const {
    // The method is const, yet it can raise the count, because the member is the pointer and not
    // the number behind it.
    ++*count;
    return (a > b) - (a < b);
  }
};

// Repeatable pseudo-random input from a fixed seed: a given n yields the same list each time, and
// a shorter list is a prefix of a longer one. Values lie in 0 to 999 and may repeat.
std::vector<std::int32_t> Shuffled(std::int32_t n) {
  std::vector<std::int32_t> values;
  std::uint32_t state = 12345;
  for (std::int32_t i = 0; i < n; ++i) {
    // Unsigned arithmetic wraps without undefined behaviour. The low bits of such a generator
    // repeat after few steps, so the shift below drops eight of them: the first state, 3554416254,
    // becomes 13884438 and then the value 438.
    state = state * 1103515245u + 12345u;
    values.push_back(static_cast<std::int32_t>((state >> 8) % 1000));
  }
  return values;
}

TEST(NoAllocListSortTest, SortsEverySizeAroundTheThresholds) {
  // Covers empty and single lists, sizes on both sides of the switch after 17, and long lists that
  // need partition steps. Equal integers can't be told apart, so std::sort gives the one correct
  // result even where values repeat.
  for (const std::int32_t n : {0, 1, 2, 3, 16, 17, 18, 19, 40, 257, 1000}) {
    std::vector<std::int32_t> values = Shuffled(n);
    std::vector<std::int32_t> expected = values;
    std::sort(expected.begin(), expected.end());
    std::int32_t comparisons = 0;
    NoAllocListSort::Sort(values, Counting{&comparisons});
    EXPECT_EQ(values, expected) << "n = " << n;
  }
}

TEST(NoAllocListSortTest, SeventeenEntriesUseInsertionSortOnly) {
  // Insertion sort of a reversed list of n compares n(n-1)/2 times; a partition step compares
  // more because of the median of three.
  for (const std::int32_t n : {17, 18}) {
    std::vector<std::int32_t> values;
    // In a descending list each new entry is compared with all entries before it: 1 + 2 + ... + 16
    // = 136 comparisons for 17 entries, and 153 for 18.
    for (std::int32_t i = n; i > 0; --i) values.push_back(i);
    std::int32_t comparisons = 0;
    NoAllocListSort::Sort(values, Counting{&comparisons});
    if (n == 17) {
      EXPECT_EQ(comparisons, n * (n - 1) / 2);
    } else {
      // Pins the limit from above: a count of 153 would mean that 18 entries still went straight
      // to insertion sort. The exact count of the partition is left open.
      EXPECT_NE(comparisons, n * (n - 1) / 2);
    }
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
  }
}

TEST(NoAllocListSortTest, EqualKeysKeepAPermutation) {
  std::vector<std::int32_t> values(100);
  for (std::int32_t i = 0; i < 100; ++i) values[static_cast<std::size_t>(i)] = i;
  // With no key to order them, entries can end up anywhere. Sorting a copy by value must give back
  // 0 to 99, which a lost or doubled entry would break.
  NoAllocListSort::Sort(values, AllEqual{});
  std::vector<std::int32_t> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  for (std::int32_t i = 0; i < 100; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);

  std::vector<std::int32_t> tens = Shuffled(300);
  NoAllocListSort::Sort(tens, ByTens{});
  // Compares the tens alone, since the order inside a tie is left open: 13 and 17 may come out
  // either way.
  for (std::size_t i = 1; i < tens.size(); ++i) EXPECT_LE(tens[i - 1] / 10, tens[i] / 10);
}

// The kept entries are the prefix of a stable sort, across both ways of keeping (insertion for a
// few, a merge sort for more or for all), with keys that tie often.
TEST(StableSelectionTest, KeepsThePrefixOfAStableSort) {
  struct Pair {
    std::int32_t Value;
    // Index in the input list; it tells apart entries whose keys tie.
    std::int32_t Position;
  };
  struct ByTensOfValue {
    std::int32_t Compare(const Pair& a, const Pair& b) const { return ByTens{}.Compare(a.Value, b.Value); }
  };
  for (const std::int32_t n : {0, 1, 2, 9, 40, 300}) {
    // The limit and the limit plus one sit on either side of the change of method. 1000 exceeds
    // each n, so there the whole list is kept and has to come back fully sorted.
    for (const std::size_t keep : {std::size_t{1}, std::size_t{3}, StableSelection::InsertionKeepLimit,
                                   StableSelection::InsertionKeepLimit + 1, std::size_t{50}, std::size_t{1000}}) {
      std::vector<Pair> list;
      const std::vector<std::int32_t> values = Shuffled(n);
      for (std::int32_t i = 0; i < n; ++i) list.push_back({values[static_cast<std::size_t>(i)], i});
      std::vector<Pair> expected = list;
      // std::stable_sort wants a less-than test, so a negative Compare becomes true. For the
      // values 27, 13, 21 and keep = 2 the result is 13, then 27: 27 and 21 tie on their tens, and
      // 27 came first.
      std::stable_sort(expected.begin(), expected.end(),
                       [](const Pair& a, const Pair& b) { return ByTensOfValue{}.Compare(a, b) < 0; });
      if (expected.size() > keep) expected.resize(keep);
      std::vector<Pair> scratch;
      // Leaves its result in list, cut to the smaller of n and keep.
      StableSelection::KeepBest(list, keep, ByTensOfValue{}, scratch);
      ASSERT_EQ(list.size(), expected.size()) << "n = " << n << ", keep = " << keep;
      for (std::size_t i = 0; i < list.size(); ++i) {
        // Positions are compared instead of values, because a check of the keys would accept tied
        // entries in the wrong order.
        EXPECT_EQ(list[i].Position, expected[i].Position) << "n = " << n << ", keep = " << keep << ", entry " << i;
      }
    }
  }
}

// The result is the whole part of the base-2 logarithm, so 3 gives the same as 2. The smallest
// input is 1, as zero has no logarithm.
TEST(NoAllocListSortTest, Log2RoundsDown) {
  EXPECT_EQ(NoAllocListSort::Log2(1), 0);
  EXPECT_EQ(NoAllocListSort::Log2(2), 1);
  EXPECT_EQ(NoAllocListSort::Log2(3), 1);
  EXPECT_EQ(NoAllocListSort::Log2(4), 2);
}

TEST_F(TargetSorterTest, PrioritizeUnitLetsTheEarlierEntryDecide) {
  const EntityHandle bossHero = MakeUnit(FixedPoint::FromInt(0), FixedPoint::FromInt(1), EUnitTags::Boss | EUnitTags::Hero);
  const EntityHandle hero = MakeUnit(FixedPoint::FromInt(1), FixedPoint::FromInt(1), EUnitTags::Hero);
  TargetSorter sorter{};
  auto tags = frame_->Heap().AllocateList<EUnitTags>(2);
  // Both units carry Hero, so that entry can't separate them; bossHero wins through Boss, which
  // must therefore be added first.
  frame_->Heap().ResolveList(tags).Add(EUnitTags::Boss);
  frame_->Heap().ResolveList(tags).Add(EUnitTags::Hero);
  sorter.Prioritize_Unit()->UnitsToPrioritize = tags;
  EXPECT_EQ(sorter.Compare(*frame_, {}, bossHero, hero), -1);
  EXPECT_EQ(sorter.Compare(*frame_, {}, hero, bossHero), 1);
  EXPECT_EQ(sorter.Compare(*frame_, {}, hero, hero), 0);
  // Releases the tag list that the sorter took over by the assignment above, and sets the handle
  // to 0 so that it no longer refers to freed heap memory.
  sorter.Deinitialize(*frame_);
  EXPECT_EQ(sorter.TryPrioritize_Unit()->UnitsToPrioritize.Handle, 0u);
}

// A key it cannot evaluate is a content or code fault: logged, and it tells no targets apart, so
// the search still sorts by its other keys.
TEST_F(TargetSorterTest, AKeyItCannotEvaluateIsLoggedAndComparesEqual) {
  const EntityHandle a = MakeUnit(FixedPoint::FromInt(0), FixedPoint::FromInt(1), EUnitTags::Hero);
  const EntityHandle b = MakeUnit(FixedPoint::FromInt(1), FixedPoint::FromInt(1), EUnitTags::Hero);
  const TargetSorter none{};
  // Starts before the compare so that its line is caught; one call must log exactly one line.
  lockstep::LogCapture capture;
  EXPECT_EQ(none.Compare(*frame_, {}, a, b), 0);
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].Text, "Method not implemented");
}

TEST_F(TargetSorterTest, PathExitPutsNonFollowersFirst) {
  const EntityHandle soldier = MakeUnit(FixedPoint::FromInt(0));
  const EntityHandle creep = MakeUnit(FixedPoint::FromInt(1));
  // Enabled by its flag alone, without a call to Start: whether a unit follows a path must settle
  // this pair before a distance is needed.
  frame_->Entities().AddOrGet<FollowPath>(creep).SetIsEnabled(true, creep);
  const TargetSorter sorter = Key(TargetSorter::PATHEXIT);
  EXPECT_EQ(sorter.Compare(*frame_, {}, soldier, creep), -1);
  EXPECT_EQ(sorter.Compare(*frame_, {}, creep, soldier), 1);
  frame_->Entities().Get<FollowPath>(creep).SetIsEnabled(false, creep);
  EXPECT_EQ(sorter.Compare(*frame_, {}, creep, soldier), 0) << "a disabled follower counts as none";
}

TEST_F(TargetSorterTest, PathExitOrdersFollowersByRemainingDistance) {
  // One straight path along y = -1 from x = 0 to x = 10.
  auto& entities = frame_->Entities();
  const EntityHandle path = entities.Create();
  PathInstance& instance = entities.AddOrGet<PathInstance>(path);
  instance.PathNodes = frame_->Heap().AllocateList<EntityHandle>(2);
  instance.DistanceToExit = frame_->Heap().AllocateList<FixedPoint>(2);
  instance.TotalDistance = FixedPoint::FromInt(10);
  // PathNodes and DistanceToExit run in parallel, so both get an entry in each round: the nodes at
  // x = 0 and 10 have 10 and 0 left to the exit.
  for (const int x : {0, 10}) {
    const EntityHandle node = entities.Create();
    entities.AddOrGet<VeyTransform>(node).Position = {FixedPoint::FromInt(x), FixedPoint::FromInt(-1), {}};
    frame_->Heap().ResolveList(entities.Get<PathInstance>(path).PathNodes).Add(node);
    frame_->Heap().ResolveList(entities.Get<PathInstance>(path).DistanceToExit).Add(FixedPoint::FromInt(10 - x));
  }
  // Places the unit and sets its owner before Start puts it on the path. The remaining distance is
  // 10 - x, so creeps at 2, 5 and 8 have 8, 5 and 2 to go.
  auto creepAt = [&](int x) {
    const EntityHandle creep = MakeUnit(FixedPoint::FromInt(x));
    entities.AddOrGet<Owner>(creep).Player = lockstep::PlayerIndex::FromIndex(1);
    entities.AddOrGet<FollowPath>(creep).Start(*frame_, creep, path, lockstep::PlayerIndex::FromIndex(1));
    return creep;
  };
  // Stands nearer to the exit than the creeps do, but it goes first because it follows no path,
  // not because of its position.
  const EntityHandle soldier = MakeUnit(FixedPoint::FromInt(9));
  const EntityHandle rear = creepAt(2);
  const EntityHandle front = creepAt(8);
  const EntityHandle middle = creepAt(5);
  const EntityHandle level = creepAt(5);
  const TargetSorter sorter = Key(TargetSorter::PATHEXIT);
  EXPECT_EQ(sorter.Compare(*frame_, {}, front, rear), -1);
  EXPECT_EQ(sorter.Compare(*frame_, {}, rear, front), 1);
  EXPECT_EQ(sorter.Compare(*frame_, {}, middle, level), 0);

  // The unit level is left out, since its tie with middle would allow two correct orders.
  std::vector<EntityHandle> list{rear, middle, soldier, front};
  // The wrapper binds the frame, the key and an origin, which leaves the two-argument Compare that
  // the sort calls.
  NoAllocListSort::Sort(list, TargetSorterWrapper(*frame_, sorter, {}));
  EXPECT_EQ(list, (std::vector<EntityHandle>{soldier, front, middle, rear}));
}

TEST_F(TargetSorterTest, ListFallsThroughToTheNextKey) {
  // far and near tie at health 5, so the distance from x = 0 decides: 1 before 3. weak leads with
  // health 2 although it is the farthest at 9, because distance has no say once health differs.
  const EntityHandle far = MakeUnit(FixedPoint::FromInt(3), FixedPoint::FromInt(5));
  const EntityHandle near = MakeUnit(FixedPoint::FromInt(1), FixedPoint::FromInt(5));
  const EntityHandle weak = MakeUnit(FixedPoint::FromInt(9), FixedPoint::FromInt(2));
  TargetSorterList comparer(*frame_, Sorters({Key(TargetSorter::LESSCURRENTHEALTH),
                                                    Key(TargetSorter::CLOSESTDISTANCE)}),
                                  FixedVector2{{}, FixedPoint::FromInt(-1)});
  std::vector<EntityHandle> list{far, near, weak};
  comparer.Sort(*frame_, list);
  EXPECT_EQ(list, (std::vector<EntityHandle>{weak, near, far}));
}

TEST_F(TargetSorterTest, RandomKeyDrawsInListOrderBeforeSorting) {
  std::vector<EntityHandle> list;
  for (std::int32_t i = 0; i < 5; ++i) list.push_back(MakeUnit(FixedPoint::FromInt(i)));
  // A second frame on the same context predicts the draws. It receives a copy of the globals,
  // random state included, so the same numbers come up there while frame_ itself has drawn nothing
  // yet.
  Frame reference(*context_);
  reference.Globals() = frame_->Globals();
  std::vector<FixedPoint> expected;
  for (std::size_t i = 0; i < list.size(); ++i) expected.push_back(MathUtils::GetRandomNumber01(reference));

  // Sort reorders list, so the creation order is kept to match draw i with unit i.
  const std::vector<EntityHandle> unsorted = list;
  TargetSorterList(*frame_, Sorters({Key(TargetSorter::RANDOM)}), {}).Sort(*frame_, list);
  for (std::size_t i = 0; i < unsorted.size(); ++i) {
    // Each unit must hold the one value drawn for it. A fresh draw in each comparison would give
    // the same unit changing values and the sort no consistent order.
    EXPECT_EQ(frame_->Entities().Get<Target>(unsorted[i]).RandomValue, expected[i]);
  }
  for (std::size_t i = 1; i < list.size(); ++i) {
    EXPECT_LE(frame_->Entities().Get<Target>(list[i - 1]).RandomValue.Raw,
              frame_->Entities().Get<Target>(list[i]).RandomValue.Raw);
  }
}

TEST_F(TargetSorterTest, DuplicateGivesPrioritizeUnitItsOwnList) {
  TargetSorter sorter{};
  auto tags = frame_->Heap().AllocateList<EUnitTags>(2);
  frame_->Heap().ResolveList(tags).Add(EUnitTags::Boss);
  frame_->Heap().ResolveList(tags).Add(EUnitTags::Hero);
  sorter.Prioritize_Unit()->UnitsToPrioritize = tags;
  TargetSorter copy = sorter.Duplicate(*frame_);
  const auto copied = copy.TryPrioritize_Unit()->UnitsToPrioritize;
  // A different handle shows that the tags went into a new list instead of being shared.
  ASSERT_NE(copied.Handle, tags.Handle);
  // Frees the source first: if the copy still used that list, the reads below would go to freed
  // memory.
  sorter.Deinitialize(*frame_);
  const auto view = frame_->Heap().ResolveList(copied);
  ASSERT_EQ(view.Count(), 2);
  EXPECT_EQ(view[0], EUnitTags::Boss);
  EXPECT_EQ(view[1], EUnitTags::Hero);
  copy.Deinitialize(*frame_);

  // The key is chosen but no list is assigned, so the handle is 0, and Duplicate must keep it 0
  // instead of allocating an empty list.
  TargetSorter absent{};
  absent.Prioritize_Unit();
  EXPECT_EQ(absent.Duplicate(*frame_).TryPrioritize_Unit()->UnitsToPrioritize.Handle, 0u);
  const TargetSorter closest = Key(TargetSorter::CLOSESTDISTANCE);
  EXPECT_EQ(closest.Duplicate(*frame_).Field(), TargetSorter::CLOSESTDISTANCE);
}

// One path along y = -1 with nodes at x = 0, 5 and 10. The distance to exit is taken from the
// node nearest to the closest path point: 10 + x below x = 2.5, 5 + |x - 5| up to 7.5, 10 - x
// beyond.
class ExitSorterTest : public TargetSorterTest {
 protected:
  // The base constructor has already run, so frame_ exists. Units in these tests follow no path,
  // so the path is registered with the PathManager singleton instead of being given to them.
  ExitSorterTest() {
    auto& entities = frame_->Entities();
    const EntityHandle manager = entities.Create();
    entities.AddOrGet<PathManager>(manager).Paths = frame_->Heap().AllocateList<EntityHandle>(1);
    const EntityHandle path = entities.Create();
    PathInstance& instance = entities.AddOrGet<PathInstance>(path);
    instance.PathNodes = frame_->Heap().AllocateList<EntityHandle>(3);
    instance.DistanceToExit = frame_->Heap().AllocateList<FixedPoint>(3);
    instance.TotalDistance = FixedPoint::FromInt(10);
    for (const int x : {0, 5, 10}) {
      const EntityHandle node = entities.Create();
      entities.AddOrGet<VeyTransform>(node).Position = {FixedPoint::FromInt(x), FixedPoint::FromInt(-1), {}};
      frame_->Heap().ResolveList(entities.Get<PathInstance>(path).PathNodes).Add(node);
      frame_->Heap().ResolveList(entities.Get<PathInstance>(path).DistanceToExit).Add(FixedPoint::FromInt(10 - x));
    }
    frame_->Heap().ResolveList(entities.GetSingleton<PathManager>().Paths).Add(path);
  }

  // MakeUnit places units on the path's row, so Y is overwritten afterwards for positions beside
  // the path or on the mirrored board.
  EntityHandle At(FixedPoint x, FixedPoint y) {
    const EntityHandle unit = MakeUnit(x);
    frame_->Entities().Get<VeyTransform>(unit).Position.Y = y;
    return unit;
  }

  // Returns a reference: assigning to it rewinds the frame's own generator, while initializing a
  // variable from it takes a snapshot.
  lockstep::FrameRandom& Random() { return frame_->Globals().RngSession; }
};

// Multiplies before dividing to keep the fraction: Tenths(65) is 65 * One / 10, which is 6.5,
// whereas 65 / 10 first would leave 6.
constexpr FixedPoint Tenths(std::int64_t tenths) { return FixedPoint::FromRaw(tenths * FixedPoint::One / 10); }
// Quarters project exactly onto the segments of five, so equal distances stay equal to the raw unit.
constexpr FixedPoint Quarters(std::int64_t quarters) { return FixedPoint::FromRaw(quarters * FixedPoint::One / 4); }

// One pair of positions with the expected sign. The same row serves both exit keys and both
// argument orders.
struct ExitCase {
  const char* why;
  FixedPoint firstX, firstY, secondX, secondY;
  std::int32_t closest;  // ClosestExit of (first, second); FurtherFromExit is its opposite
};

// Distances by row, first against second: 10 - 8 = 2 against 5 + 1 = 6; 1 against 6, as y = -3
// does not add to the distance; 6 against 1, with y = 1 folded to y = -1; 11 against 12; and 5 +
// 1.25 = 6.25 on both sides for x = 3.75 and x = 6.25. The smaller distance wins for ClosestExit,
// which gives the last column.
const ExitCase ExitCases[] = {
    {"nearer the exit node", Tenths(80), Tenths(-10), Tenths(60), Tenths(-10), -1},
    {"off the path, measured from the closest path point", Tenths(90), Tenths(-30), Tenths(60), Tenths(-10), -1},
    {"player 0's board folds onto the stored path", Tenths(60), Tenths(10), Tenths(90), Tenths(-10), 1},
    {"counted from the nearest node, even behind: x = 1 (11) before x = 2 (12)", Tenths(10), Tenths(-10), Tenths(20),
     Tenths(-10), -1},
    {"equal distances either side of node 1", Quarters(15), Tenths(-10), Quarters(25), Tenths(-10), 0},
};

TEST_F(ExitSorterTest, OrderingTables) {
  const TargetSorter closest = Key(TargetSorter::CLOSESTEXIT);
  const TargetSorter further = Key(TargetSorter::FURTHERFROMEXIT);
  for (const ExitCase& c : ExitCases) {
    const EntityHandle a = At(c.firstX, c.firstY);
    const EntityHandle b = At(c.secondX, c.secondY);
    EXPECT_EQ(closest.Compare(*frame_, {}, a, b), c.closest) << c.why;
    // Swapping the arguments must negate the result, or a sort could meet contradictory answers; a
    // row with 0 stays 0.
    EXPECT_EQ(closest.Compare(*frame_, {}, b, a), -c.closest) << c.why;
    EXPECT_EQ(further.Compare(*frame_, {}, a, b), -c.closest) << c.why;
    EXPECT_EQ(further.Compare(*frame_, {}, b, a), c.closest) << c.why << ": ties must tie both ways";
    EXPECT_EQ(further.Compare(*frame_, {}, a, a), 0) << c.why;
  }
}

TEST_F(ExitSorterTest, SortsByDistanceToExitBothWays) {
  const EntityHandle two = At(Tenths(20), Tenths(-10));     // 12
  const EntityHandle four = At(Tenths(40), Tenths(-10));    // 6
  const EntityHandle mirrored = At(Tenths(65), Tenths(10)); // 6.5
  const EntityHandle nine = At(Tenths(90), Tenths(-20));    // 1
  // The input differs from both expected orders, so a sort that did nothing would fail either way.
  const std::vector<EntityHandle> input{four, nine, two, mirrored};
  std::vector<EntityHandle> list = input;
  TargetSorterList(*frame_, Sorters({Key(TargetSorter::CLOSESTEXIT)}), {}).Sort(*frame_, list);
  EXPECT_EQ(list, (std::vector<EntityHandle>{nine, four, mirrored, two}));
  // Starts again from the input, so that the second sort does not build on the result of the
  // first.
  list = input;
  TargetSorterList(*frame_, Sorters({Key(TargetSorter::FURTHERFROMEXIT)}), {}).Sort(*frame_, list);
  EXPECT_EQ(list, (std::vector<EntityHandle>{two, mirrored, four, nine}));

  // Equal distances fall through to the next key.
  const EntityHandle before = At(Quarters(15), Tenths(-10));
  const EntityHandle after = At(Quarters(25), Tenths(-10));
  frame_->Entities().Get<Health>(before).CurrentHealth = FixedPoint::FromInt(8);
  frame_->Entities().Get<Health>(after).CurrentHealth = FixedPoint::FromInt(3);
  list = {before, after};
  TargetSorterList(*frame_, Sorters({Key(TargetSorter::FURTHERFROMEXIT), Key(TargetSorter::LESSCURRENTHEALTH)}), {})
      .Sort(*frame_, list);
  // Both are 6.25 from the exit, so health decides: 3 before 8, which turns the input order
  // around.
  EXPECT_EQ(list, (std::vector<EntityHandle>{after, before}));
}

TEST_F(ExitSorterTest, SortDrawsOncePerCandidateWhateverTheComparisons) {
  // 20 candidates between nodes 1 and 2 (one path, no near ties): one draw per path query.
  std::vector<EntityHandle> candidates;
  for (std::int32_t i = 0; i < 20; ++i) {
    // From x = 7.6 on, past the midpoint 7.5, the distance is 10 - x. Each i adds the same raw
    // step, so no two candidates tie and there is one correct order.
    candidates.push_back(At(Tenths(76) + FixedPoint::FromRaw(i * 6553), Tenths(-10)));
  }
  std::vector<EntityHandle> reversed(candidates.rbegin(), candidates.rend());
  // Even indexes, then odd ones: a third order, which leads the sort through other comparisons
  // than the rising and falling lists.
  std::vector<EntityHandle> interleaved;
  for (std::size_t i = 0; i < candidates.size(); i += 2) interleaved.push_back(candidates[i]);
  for (std::size_t i = 1; i < candidates.size(); i += 2) interleaved.push_back(candidates[i]);

  // A copy of the generator, advanced by 20 draws, marks the state in which the frame must end;
  // the frame's own generator is not moved by this.
  lockstep::FrameRandom expected = Random();
  for (std::size_t i = 0; i < candidates.size(); ++i) (void)expected.Next01();
  const lockstep::FrameRandom start = Random();
  // Nearest to the exit first: the highest x first.
  const std::vector<EntityHandle> sorted(candidates.rbegin(), candidates.rend());
  TargetSorterList sorter(*frame_, Sorters({Key(TargetSorter::CLOSESTEXIT)}), {});
  // If path queries ran inside the comparisons, the number of draws would depend on the input
  // order. The same end state for all three lists shows one query per candidate.
  for (std::vector<EntityHandle> list : {candidates, reversed, interleaved}) {
    // Without this rewind the draws of earlier passes would add up and the end state would no
    // longer match.
    Random() = start;
    sorter.Sort(*frame_, list);
    EXPECT_EQ(list, sorted);
    EXPECT_EQ(Random().State0, expected.State0);
    EXPECT_EQ(Random().State1, expected.State1);
  }

  // Two exit keys still take one distance per candidate; a single candidate takes none.
  TargetSorterList both(*frame_, Sorters({Key(TargetSorter::CLOSESTEXIT), Key(TargetSorter::FURTHERFROMEXIT)}), {});
  std::vector<EntityHandle> list = reversed;
  Random() = start;
  both.Sort(*frame_, list);
  // Still 20 draws and not 40: the second key has to reuse the distance taken for the first.
  EXPECT_EQ(Random().State0, expected.State0);
  list = {candidates[0]};
  Random() = start;
  both.Sort(*frame_, list);
  // One entry needs no ordering, so the generator must stay where it started.
  EXPECT_EQ(Random().State0, start.State0);
}

TEST_F(TargetSorterTest, SearchSortsBeforeCutting) {
  // strong is created first and stands at the search position, so a cut to one target before
  // sorting could keep it instead of weak.
  const EntityHandle strong = MakeUnit(FixedPoint::FromInt(0), FixedPoint::FromInt(9));
  const EntityHandle weak = MakeUnit(FixedPoint::FromInt(1), FixedPoint::FromInt(3));
  for (const EntityHandle e : {strong, weak}) {
    // Player 1 owns both units while player 0 searches, which makes them enemies. At distances 0
    // and 1 they are also within the range of 5, so sorting alone decides.
    frame_->Entities().AddOrGet<Owner>(e).Player = lockstep::PlayerIndex::FromIndex(1);
    frame_->Entities().Get<Unit>(e).UnitType = EUnitType::Unit;
  }
  TargetingSettings settings{};
  settings.Alliance = ETargetAlliance::Enemy;
  settings.Range = FixedPoint::FromInt(5);
  settings.MaxTargetCount = 1;
  settings.Sorting = Sorters({Key(TargetSorter::LESSCURRENTHEALTH)});
  TargetSearcher::SearchLists lists;
  EXPECT_EQ(TargetSearcher::FindTarget(*frame_, {{}, FixedPoint::FromInt(-1)}, lockstep::PlayerIndex::FromIndex(0),
                                       settings, EntityHandle::None, false, nullptr, lists),
            weak);
}

}  // namespace
}  // namespace sim::testing::target_sorters
