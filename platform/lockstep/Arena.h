#pragma once

#include <cstddef>
#include <cstdint>

namespace lockstep {

// Bytes at one fixed address that grow in place up to a capacity reserved at construction, so
// nothing stored in them ever moves. Address space is reserved, not memory: pages are committed
// by the system when first touched. Copying copies the bytes in use (a memcpy); the copy has the
// same capacity at its own address. Moving takes the bytes over; the source is left empty. A
// released reservation is kept for the next arena of its capacity (up to a bound), with the first
// of its committed pages, so frames made again and again do not fault their pages in each time;
// bytes past the ones in use may hold anything, and Grow zeroes what it hands out.
class ReservedArena {
 public:
  // Offsets handed out by Grow are multiples of this.
  static constexpr std::size_t Alignment = 16;

  // Throws std::bad_alloc when the address space cannot be reserved.
  explicit ReservedArena(std::size_t capacity);
  ~ReservedArena();
  ReservedArena(const ReservedArena& other);
  ReservedArena& operator=(const ReservedArena& other);
  ReservedArena(ReservedArena&& other) noexcept;
  ReservedArena& operator=(ReservedArena&& other) noexcept;

  [[nodiscard]] std::uint8_t* Data() { return base_; }
  [[nodiscard]] const std::uint8_t* Data() const { return base_; }
  [[nodiscard]] std::size_t Size() const { return size_; }
  [[nodiscard]] std::size_t Capacity() const { return capacity_; }

  // Appends `bytes` zeroed bytes (rounded up to Alignment) and returns their offset. Throws
  // std::length_error, changing nothing, when they do not fit in the capacity.
  std::size_t Grow(std::size_t bytes);

  // The same bytes in use.
  friend bool operator==(const ReservedArena& a, const ReservedArena& b);

 private:
  void Release();

  std::size_t colour_ = 0;  // pages between the reservation's start and base_
  std::uint8_t* base_ = nullptr;
  std::size_t size_ = 0;
  std::size_t reach_ = 0;  // the most bytes in use since the reservation was taken
  std::size_t capacity_ = 0;
};

}  // namespace lockstep
