#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "platform/lockstep/Arena.h"

namespace lockstep {

// A list of plain values held in a ListArena: where it lies, how many it holds and how many fit.
// Plain bytes itself, so whatever holds lists copies as bytes.
template <typename T>
struct ArenaList {
  std::uint32_t Offset = 0;
  std::uint32_t Count = 0;
  std::uint32_t Capacity = 0;

  [[nodiscard]] bool Empty() const { return Count == 0; }
};

// A region freed by a list that grew: where it lies and its size, 2^SizeClass bytes.
struct FreeRegion {
  std::uint32_t Offset = 0;
  std::uint32_t SizeClass = 0;
};

// Lists of plain values and fixed blocks in one ReservedArena, so all of them copy as one memcpy
// of the bytes in use. A list that outgrows its region takes one twice as large (regions are
// powers of two of at least MinBytes): where it lies when its region is at the top of the arena,
// or when a free region of its size lies just after or before it, which it takes in; else it
// moves. The region it leaves is zeroed and listed as free, joined with a free neighbour of its
// size into one of twice the size (again while it can), and the next list of a region's size
// takes the one listed last. Fixed blocks (Block) never move and are never freed. Pointers into a
// list last until it next grows.
//
// Every byte in use that no list element or block holds is zero: free regions, list capacity past
// the count, the rounding after a block. The bytes in use and the few list headers beside them
// are then a form that depends on the operations alone, hashed and compared as they are stored.
class ListArena {
 public:
  static constexpr std::size_t MinBytes = 16;

  // Offsets are 32-bit: at most 4 GiB (asserted).
  explicit ListArena(std::size_t capacity) : arena_(capacity) { assert(arena_.Capacity() <= 0xFFFFFFFFu); }

  [[nodiscard]] std::size_t Size() const { return arena_.Size(); }
  [[nodiscard]] std::size_t Capacity() const { return arena_.Capacity(); }
  [[nodiscard]] std::uint8_t* Data() { return arena_.Data(); }
  [[nodiscard]] const std::uint8_t* Data() const { return arena_.Data(); }

  // `bytes` zeroed bytes that stay where they are; their offset. Throws std::length_error when
  // the arena is full, changing nothing.
  std::size_t Block(std::size_t bytes) { return arena_.Grow(bytes); }
  // The bytes a block of `bytes` takes from the arena.
  [[nodiscard]] static std::size_t BlockExtent(std::size_t bytes) {
    return (bytes + ReservedArena::Alignment - 1) / ReservedArena::Alignment * ReservedArena::Alignment;
  }

  // The free regions, the last freed last; a list in the arena itself.
  [[nodiscard]] const ArenaList<FreeRegion>& FreeRegions() const { return free_; }
  // A fresh arena (nothing handed out) takes `bytes` zeroed bytes in use and the free regions'
  // list, for a reader to fill and check.
  void Adopt(std::size_t bytes, const ArenaList<FreeRegion>& freeRegions) {
    assert(arena_.Size() == 0);
    if (bytes > 0) (void)arena_.Grow(bytes);
    free_ = freeRegions;
  }
  // True for the byte sizes a list's region can have: none, or a power of two of at least MinBytes.
  [[nodiscard]] static bool IsRegionSize(std::size_t bytes) {
    return bytes == 0 || (bytes >= MinBytes && std::has_single_bit(bytes));
  }

  template <typename T>
  [[nodiscard]] T* At(const ArenaList<T>& list) {
    return reinterpret_cast<T*>(arena_.Data() + list.Offset);
  }
  template <typename T>
  [[nodiscard]] const T* At(const ArenaList<T>& list) const {
    return reinterpret_cast<const T*>(arena_.Data() + list.Offset);
  }
  template <typename T>
  [[nodiscard]] T& At(const ArenaList<T>& list, std::size_t index) {
    assert(index < list.Count);
    return At(list)[index];
  }
  template <typename T>
  [[nodiscard]] const T& At(const ArenaList<T>& list, std::size_t index) const {
    assert(index < list.Count);
    return At(list)[index];
  }

  // Room for at least `count` elements. Throws std::length_error when the arena is full, changing
  // nothing that a list holds.
  template <typename T>
  void Reserve(ArenaList<T>& list, std::uint32_t count) {
    static_assert(std::has_single_bit(sizeof(T)) && sizeof(T) <= MinBytes, "regions hold whole elements");
    if (count <= list.Capacity) return;
    const std::uint32_t capacity =
        std::max({count, list.Capacity * 2, static_cast<std::uint32_t>(MinBytes / sizeof(T))});
    const std::uint32_t moved =
        Move(list.Offset, std::size_t{list.Capacity} * sizeof(T), std::size_t{list.Count} * sizeof(T), std::size_t{capacity} * sizeof(T));
    list.Offset = moved;
    list.Capacity = static_cast<std::uint32_t>(RegionBytes(capacity * sizeof(T)) / sizeof(T));
  }
  template <typename T>
  void PushBack(ArenaList<T>& list, const T& value) {
    const T copy = value;  // the value may lie in the region that moves
    Reserve(list, list.Count + 1);
    At(list)[list.Count++] = copy;
  }
  // Takes the last element out. Precondition (asserted): the list is not empty.
  template <typename T>
  T PopBack(ArenaList<T>& list) {
    assert(list.Count > 0);
    T* last = At(list) + --list.Count;
    const T value = *last;
    std::memset(static_cast<void*>(last), 0, sizeof(T));
    return value;
  }
  template <typename T>
  void Insert(ArenaList<T>& list, std::uint32_t at, const T& value) {
    assert(at <= list.Count);
    const T copy = value;
    Reserve(list, list.Count + 1);
    T* data = At(list);
    std::memmove(data + at + 1, data + at, std::size_t{list.Count - at} * sizeof(T));
    data[at] = copy;
    ++list.Count;
  }
  template <typename T>
  void Erase(ArenaList<T>& list, std::uint32_t at) {
    assert(at < list.Count);
    T* data = At(list);
    std::memmove(data + at, data + at + 1, std::size_t{list.Count - at - 1} * sizeof(T));
    --list.Count;
    std::memset(static_cast<void*>(data + list.Count), 0, sizeof(T));
  }
  // Grows to `count` elements, the new ones set to `fill`; a smaller count drops (zeroes) the tail.
  template <typename T>
  void Resize(ArenaList<T>& list, std::uint32_t count, const T& fill) {
    Reserve(list, count);
    T* data = At(list);
    for (std::uint32_t i = list.Count; i < count; ++i) data[i] = fill;
    if (count < list.Count) std::memset(static_cast<void*>(data + count), 0, std::size_t{list.Count - count} * sizeof(T));
    list.Count = count;
  }
  template <typename T>
  void Clear(ArenaList<T>& list) {
    Resize(list, 0, T{});
  }

 private:
  static constexpr std::uint32_t NoRegion = 0xFFFFFFFFu;

  [[nodiscard]] static std::size_t RegionBytes(std::size_t bytes) {
    return std::bit_ceil(std::max(bytes, MinBytes));
  }
  // A region of at least `bytes` holding the first `used` bytes of the region at `from` (of
  // `fromBytes`, freed afterwards); its offset.
  std::uint32_t Move(std::uint32_t from, std::size_t fromBytes, std::size_t used, std::size_t bytes);
  // Room in the free regions' list for one more, taken from the top of the arena.
  void RoomForFreeRegion();
  // The free region of the class freed last, taken off the list; NoRegion when there is none.
  std::uint32_t TakeFreeRegion(std::uint32_t sizeClass);

  ReservedArena arena_;
  ArenaList<FreeRegion> free_;
};

// A reader's account of a ListArena taken as bytes: every list's region, every free region and
// every block is claimed once, and what lies outside the elements and places in use must be zero.
class ArenaClaims {
 public:
  explicit ArenaClaims(const ListArena& memory) : memory_(&memory), bytes_(memory.Size(), Unclaimed) {}

  // The list's region: none (offset and count zero too), or a region size at an aligned offset
  // inside the arena, over no region claimed before, with the count within the capacity. False
  // when the list breaks a rule.
  template <typename T>
  [[nodiscard]] bool ClaimList(const ArenaList<T>& list) {
    if (list.Capacity == 0) return list.Offset == 0 && list.Count == 0;
    const std::uint64_t bytes = std::uint64_t{list.Capacity} * sizeof(T);
    return list.Count <= list.Capacity && ListArena::IsRegionSize(bytes) &&
           Claim(list.Offset, bytes, std::uint64_t{list.Count} * sizeof(T));
  }
  // A block of `bytes` at `offset` whose first `usedBytes` are in use.
  [[nodiscard]] bool ClaimBlock(std::uint64_t offset, std::uint64_t bytes, std::uint64_t usedBytes) {
    return Claim(offset, ListArena::BlockExtent(bytes), usedBytes);
  }
  // The free regions' list and every region it names.
  [[nodiscard]] bool ClaimFreeRegions();
  // True when every byte outside the elements and places in use is zero.
  [[nodiscard]] bool UnusedBytesZero() const;

 private:
  enum : std::uint8_t { Unclaimed = 0, Claimed = 1, InUse = 2 };
  [[nodiscard]] bool Claim(std::uint64_t offset, std::uint64_t bytes, std::uint64_t usedBytes);

  const ListArena* memory_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace lockstep
