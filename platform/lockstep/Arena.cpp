#include "platform/lockstep/Arena.h"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace lockstep {

namespace {

constexpr std::size_t PageBytes = 4096;

std::uint8_t* Reserve(std::size_t capacity) {
  if (capacity == 0) return nullptr;
  void* base = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) throw std::bad_alloc();
  return static_cast<std::uint8_t*>(base);
}

}  // namespace

ReservedArena::ReservedArena(std::size_t capacity)
    : base_(Reserve((capacity + PageBytes - 1) / PageBytes * PageBytes)),
      capacity_((capacity + PageBytes - 1) / PageBytes * PageBytes) {}

ReservedArena::~ReservedArena() { Release(); }

void ReservedArena::Release() {
  if (base_ != nullptr) munmap(base_, capacity_);
  base_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

ReservedArena::ReservedArena(const ReservedArena& other) : base_(Reserve(other.capacity_)), capacity_(other.capacity_) {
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
    : base_(std::exchange(other.base_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ReservedArena& ReservedArena::operator=(ReservedArena&& other) noexcept {
  if (this != &other) {
    Release();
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
