#include "platform/lockstep/Arena.h"

#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace lockstep {

namespace {

constexpr std::size_t PageBytes = 4096;
// Reservations of the same size lie a multiple of that size apart, and a memcpy between two
// addresses that far apart runs at two thirds of its speed on some machines. Each arena starts a
// few pages into its reservation, a different number for each of the last ColourCount arenas.
constexpr std::size_t ColourCount = 64;

std::size_t NextColour() {
  static std::atomic<std::size_t> next{0};
  return next.fetch_add(1, std::memory_order_relaxed) % ColourCount;
}

std::uint8_t* Reserve(std::size_t capacity, std::size_t colour) {
  if (capacity == 0) return nullptr;
  void* base = mmap(nullptr, capacity + colour * PageBytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) throw std::bad_alloc();
  return static_cast<std::uint8_t*>(base) + colour * PageBytes;
}

}  // namespace

ReservedArena::ReservedArena(std::size_t capacity)
    : colour_(NextColour()),
      base_(Reserve((capacity + PageBytes - 1) / PageBytes * PageBytes, colour_)),
      capacity_((capacity + PageBytes - 1) / PageBytes * PageBytes) {}

ReservedArena::~ReservedArena() { Release(); }

void ReservedArena::Release() {
  if (base_ != nullptr) munmap(base_ - colour_ * PageBytes, capacity_ + colour_ * PageBytes);
  base_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

ReservedArena::ReservedArena(const ReservedArena& other)
    : colour_(NextColour()), base_(Reserve(other.capacity_, colour_)), capacity_(other.capacity_) {
  if (other.size_ > 0) std::memcpy(base_, other.base_, other.size_);
  size_ = other.size_;
}

ReservedArena& ReservedArena::operator=(const ReservedArena& other) {
  if (this == &other) return *this;
  if (other.size_ > capacity_) {
    ReservedArena copy(other);
    return *this = std::move(copy);
  }
  // Bytes past the copied ones are left as they are: Grow zeroes what it hands out again.
  if (other.size_ > 0) std::memcpy(base_, other.base_, other.size_);
  size_ = other.size_;
  return *this;
}

ReservedArena::ReservedArena(ReservedArena&& other) noexcept
    : colour_(other.colour_),
      base_(std::exchange(other.base_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ReservedArena& ReservedArena::operator=(ReservedArena&& other) noexcept {
  if (this != &other) {
    Release();
    colour_ = other.colour_;
    base_ = std::exchange(other.base_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

std::size_t ReservedArena::Grow(std::size_t bytes) {
  const std::size_t rounded = (bytes + Alignment - 1) / Alignment * Alignment;
  if (rounded < bytes || rounded > capacity_ - size_) throw std::length_error("arena full");
  const std::size_t offset = size_;
  std::memset(base_ + offset, 0, rounded);
  size_ += rounded;
  return offset;
}

bool operator==(const ReservedArena& a, const ReservedArena& b) {
  return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.base_, b.base_, a.size_) == 0);
}

}  // namespace lockstep
