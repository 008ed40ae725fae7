#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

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

// Lists of plain values and fixed blocks in one ReservedArena, so all of them copy as one memcpy
// of the bytes in use. A list that outgrows its region moves to one twice as large; the old
// region goes to a free list of its size (powers of two, reused last freed first). Fixed blocks
// (Block) never move and are never freed. Pointers into a list last until it next grows.
class ListArena {
 public:
  // Offsets are 32-bit: at most 4 GiB (asserted).
  explicit ListArena(std::size_t capacity) : arena_(capacity) { assert(arena_.Capacity() <= 0xFFFFFFFFu); }

  [[nodiscard]] std::size_t Size() const { return arena_.Size(); }
  [[nodiscard]] std::uint8_t* Data() { return arena_.Data(); }
  [[nodiscard]] const std::uint8_t* Data() const { return arena_.Data(); }

  // `bytes` zeroed bytes that stay where they are; their offset. Throws std::length_error when
  // the arena is full, changing nothing.
  std::size_t Block(std::size_t bytes) { return arena_.Grow(bytes); }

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
  // nothing.
  template <typename T>
  void Reserve(ArenaList<T>& list, std::uint32_t count) {
    if (count <= list.Capacity) return;
    const std::uint32_t capacity =
        std::max({count, list.Capacity * 2, static_cast<std::uint32_t>(std::max<std::size_t>(MinBytes / sizeof(T), 1))});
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
  }
  // Grows to `count` elements, the new ones set to `fill`; a smaller count drops the tail.
  template <typename T>
  void Resize(ArenaList<T>& list, std::uint32_t count, const T& fill) {
    Reserve(list, count);
    T* data = At(list);
    for (std::uint32_t i = list.Count; i < count; ++i) data[i] = fill;
    list.Count = count;
  }

 private:
  static constexpr std::size_t MinBytes = 16;
  static constexpr std::uint32_t NoRegion = 0xFFFFFFFFu;

  [[nodiscard]] static std::size_t RegionBytes(std::size_t bytes) {
    return std::bit_ceil(std::max(bytes, MinBytes));
  }
  // A region of at least `bytes` holding the first `used` bytes of the region at `from` (of
  // `fromBytes`, freed afterwards); its offset.
  std::uint32_t Move(std::uint32_t from, std::size_t fromBytes, std::size_t used, std::size_t bytes);

  ReservedArena arena_;
  // Per region size 2^k, the last freed region's offset; each free region holds the next one's.
  std::array<std::uint32_t, 32> free_ = Empty();

  static constexpr std::array<std::uint32_t, 32> Empty() {
    std::array<std::uint32_t, 32> heads{};
    heads.fill(NoRegion);
    return heads;
  }
};

}  // namespace lockstep
