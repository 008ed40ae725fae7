#pragma once

// Comparers over sort keys and the in-place introsort used with them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {

class Frame;

// Lexicographic comparer over a settings' Sorting list. Rebuilt for each search with Set; the
// object itself is kept, so its key table keeps its capacity and sorting allocates nothing once it
// has grown.
class TargetSorterList {
 public:
  TargetSorterList() = default;
  TargetSorterList(Frame& frame, lockstep::ListPtr<TargetSorter> sorterList, lockstep::FixedVector2 position) {
    Set(frame, sorterList, position);
  }
  void Set(Frame& frame, lockstep::ListPtr<TargetSorter> sorterList, lockstep::FixedVector2 position) {
    frame_ = &frame;
    sorterList_ = sorterList;
    position_ = position;
  }

  // The first non-zero key comparison, in list order; 0 when every key ties. The exit keys query
  // both entities' paths on every call.
  [[nodiscard]] std::int32_t Compare(lockstep::EntityHandle first, lockstep::EntityHandle second) const;
  // Prepares the keys, then sorts in place with NoAllocListSort. For each key in list order: a
  // Random key draws fresh values (InitRandoms) unless drawRandoms is false; the first exit key
  // (ClosestExit, FurtherFromExit) takes each entry's distance to exit once, in list order, when
  // there are at least two entries. The sort compares those distances, so the draws of the path
  // queries do not depend on the number of comparisons.
  void Sort(Frame& frame, std::vector<lockstep::EntityHandle>& list, bool drawRandoms = true);
  // Prepares the keys as Sort does, then keeps the first `keep` entries of the stable order
  // (StableSelection::KeepBest): entries whose keys all tie stay in list order.
  void SortBest(Frame& frame, std::vector<lockstep::EntityHandle>& list, std::size_t keep, bool drawRandoms = true);
  // A fresh 0..1 value into the Target of every listed entity that has one, in list order.
  static void InitRandoms(Frame& frame, const std::vector<lockstep::EntityHandle>& list);
  // Room for sorting `entries` candidates without growing.
  void Reserve(std::size_t entries) {
    entries_.reserve(entries);
    scratch_.reserve(entries);
  }

 private:
  struct Entry {
    lockstep::EntityHandle Entity;
    lockstep::FixedPoint ExitDistance;
  };
  // What the sort copies into every step: a pointer, so the key table is never copied.
  struct EntryComparer {
    const TargetSorterList* Owner;
    [[nodiscard]] std::int32_t Compare(const Entry& first, const Entry& second) const {
      return Owner->CompareEntries(first, second);
    }
  };
  [[nodiscard]] std::int32_t CompareEntries(const Entry& first, const Entry& second) const;
  void PrepareEntries(Frame& frame, const std::vector<lockstep::EntityHandle>& list, bool drawRandoms);

  Frame* frame_ = nullptr;
  lockstep::ListPtr<TargetSorter> sorterList_{};
  lockstep::FixedVector2 position_{};
  std::vector<Entry> entries_;
  std::vector<Entry> scratch_;
};

// Comparer over a single key held by value.
class TargetSorterWrapper {
 public:
  TargetSorterWrapper(Frame& frame, const TargetSorter& sorter, lockstep::FixedVector2 position) {
    Set(frame, sorter, position);
  }
  void Set(Frame& frame, const TargetSorter& sorter, lockstep::FixedVector2 position) {
    frame_ = &frame;
    sorter_ = sorter;
    position_ = position;
  }
  [[nodiscard]] std::int32_t Compare(lockstep::EntityHandle first, lockstep::EntityHandle second) const;

 private:
  Frame* frame_ = nullptr;
  TargetSorter sorter_{};
  lockstep::FixedVector2 position_{};
};

// Introsort in place (insertion sort below 18 elements, heap sort past the depth limit); the
// comparer is copied into every step and nothing is allocated.
namespace NoAllocListSort {

[[nodiscard]] constexpr std::int32_t Log2(std::size_t n) {
  std::int32_t log = 0;
  while (n > 1) {
    n >>= 1;
    ++log;
  }
  return log;
}

template <typename T, typename Comparer>
void InsertionSort(std::vector<T>& list, std::int32_t lo, std::int32_t hi, Comparer comparer) {
  for (std::int32_t i = lo + 1; i <= hi; ++i) {
    T key = list[static_cast<std::size_t>(i)];
    std::int32_t j = i - 1;
    while (j >= lo && comparer.Compare(list[static_cast<std::size_t>(j)], key) > 0) {
      list[static_cast<std::size_t>(j + 1)] = list[static_cast<std::size_t>(j)];
      --j;
    }
    list[static_cast<std::size_t>(j + 1)] = key;
  }
}

template <typename T, typename Comparer>
void SiftDown(std::vector<T>& list, std::int32_t lo, std::int32_t i, std::int32_t n, Comparer comparer) {
  auto at = [&](std::int32_t k) -> T& { return list[static_cast<std::size_t>(lo + k - 1)]; };
  while (2 * i <= n) {
    std::int32_t c = 2 * i;
    if (c + 1 <= n && comparer.Compare(at(c), at(c + 1)) < 0) ++c;
    if (comparer.Compare(at(i), at(c)) >= 0) return;
    std::swap(at(i), at(c));
    i = c;
  }
}

template <typename T, typename Comparer>
void HeapSort(std::vector<T>& list, std::int32_t lo, std::int32_t hi, Comparer comparer) {
  const std::int32_t n = hi - lo + 1;
  if (n < 2) return;
  for (std::int32_t k = n / 2; k >= 1; --k) SiftDown(list, lo, k, n, comparer);
  while (hi > lo) {
    std::swap(list[static_cast<std::size_t>(lo)], list[static_cast<std::size_t>(hi)]);
    SiftDown(list, lo, 1, hi - lo, comparer);
    --hi;
  }
}

template <typename T, typename Comparer>
T Median3(std::vector<T>& list, std::int32_t i, std::int32_t j, std::int32_t k, Comparer comparer) {
  auto order = [&](std::int32_t a, std::int32_t b) {
    if (comparer.Compare(list[static_cast<std::size_t>(a)], list[static_cast<std::size_t>(b)]) > 0) {
      std::swap(list[static_cast<std::size_t>(a)], list[static_cast<std::size_t>(b)]);
    }
  };
  order(i, j);
  order(i, k);
  order(j, k);
  return list[static_cast<std::size_t>(j)];
}

template <typename T, typename Comparer>
std::int32_t Partition(std::vector<T>& list, std::int32_t lo, std::int32_t hi, const T& pivot, Comparer comparer) {
  while (true) {
    while (comparer.Compare(list[static_cast<std::size_t>(lo)], pivot) < 0) ++lo;
    while (comparer.Compare(pivot, list[static_cast<std::size_t>(hi)]) < 0) --hi;
    if (lo >= hi) return hi;
    std::swap(list[static_cast<std::size_t>(lo)], list[static_cast<std::size_t>(hi)]);
    ++lo;
    --hi;
  }
}

template <typename T, typename Comparer>
void IntroSort(std::vector<T>& list, std::int32_t lo, std::int32_t hi, std::int32_t depth, Comparer comparer) {
  while (hi - lo > 16) {
    if (depth == 0) {
      HeapSort(list, lo, hi, comparer);
      return;
    }
    --depth;
    const T pivot = Median3(list, lo, lo + (hi - lo) / 2, hi, comparer);
    const std::int32_t p = Partition(list, lo, hi, pivot, comparer);
    IntroSort(list, p + 1, hi, depth, comparer);
    hi = p;
  }
  InsertionSort(list, lo, hi, comparer);
}

template <typename T, typename Comparer>
void Sort(std::vector<T>& list, Comparer comparer) {
  const std::size_t n = list.size();
  if (n < 2) return;
  IntroSort(list, 0, static_cast<std::int32_t>(n - 1), 2 * Log2(n), comparer);
}

}  // namespace NoAllocListSort

// A stable order cut to its first entries, without allocation once the scratch list has grown.
// Fed a search's candidates in entity-index order, it breaks every tie by entity index, so the
// choice does not depend on how many comparisons were made or in which order.
namespace StableSelection {

// Below this many kept entries, insertion into the kept prefix beats sorting the whole list.
inline constexpr std::size_t InsertionKeepLimit = 8;

template <typename T, typename Comparer>
void MergeSort(std::vector<T>& list, Comparer comparer, std::vector<T>& scratch) {
  const std::size_t n = list.size();
  scratch.resize(n);
  std::vector<T>* from = &list;
  std::vector<T>* to = &scratch;
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n);
      const std::size_t hi = std::min(lo + 2 * width, n);
      std::size_t a = lo;
      std::size_t b = mid;
      std::size_t out = lo;
      // The left run wins ties: that is what keeps the sort stable.
      while (a < mid && b < hi) {
        if (comparer.Compare((*from)[b], (*from)[a]) < 0) {
          (*to)[out++] = (*from)[b++];
        } else {
          (*to)[out++] = (*from)[a++];
        }
      }
      while (a < mid) (*to)[out++] = (*from)[a++];
      while (b < hi) (*to)[out++] = (*from)[b++];
    }
    std::swap(from, to);
  }
  if (from != &list) list.swap(scratch);
}

// Leaves in `list` its first `keep` entries in stable sorted order (all of them when there are
// no more than `keep`).
template <typename T, typename Comparer>
void KeepBest(std::vector<T>& list, std::size_t keep, Comparer comparer, std::vector<T>& scratch) {
  const std::size_t n = list.size();
  if (keep == 0) {
    list.clear();
    return;
  }
  if (keep >= n || keep > InsertionKeepLimit) {
    MergeSort(list, comparer, scratch);
    if (list.size() > keep) list.resize(keep);
    return;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const T candidate = list[i];
    std::size_t j = kept;
    if (kept == keep) {
      // Not better than the worst kept one: an equal one came earlier and stays.
      if (comparer.Compare(list[kept - 1], candidate) <= 0) continue;
      j = kept - 1;
    } else {
      ++kept;
    }
    while (j > 0 && comparer.Compare(list[j - 1], candidate) > 0) {
      list[j] = list[j - 1];
      --j;
    }
    list[j] = candidate;
  }
  list.resize(kept);
}

}  // namespace StableSelection

}  // namespace sim
