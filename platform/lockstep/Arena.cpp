#include "platform/lockstep/Arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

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

// Released reservations, kept for the next arenas of their capacity: a new frame's arenas then
// start on pages the system has already committed, instead of faulting each one in again (and
// unmapping them when the frame goes). A kept reservation holds at most KeptBytes of committed
// pages; the pool holds at most MaxKept reservations and unmaps the rest.
class ReservationPool {
 public:
  static constexpr std::size_t MaxKept = 64;
  static constexpr std::size_t KeptBytes = std::size_t{256} << 10;

  // A kept reservation of exactly `capacity` bytes, its colour in `colour`; null when none is.
  std::uint8_t* Take(std::size_t capacity, std::size_t& colour) {
    const std::lock_guard lock(mutex_);
    for (std::size_t i = kept_.size(); i-- > 0;) {
      if (kept_[i].Capacity != capacity) continue;
      const Kept found = kept_[i];
      kept_[i] = kept_.back();
      kept_.pop_back();
      colour = found.Colour;
      return found.Base;
    }
    return nullptr;
  }

  // Takes the reservation back; `used` is how far its bytes may have been touched.
  void Give(std::uint8_t* base, std::size_t capacity, std::size_t colour, std::size_t used) {
    std::uint8_t* start = base - colour * PageBytes;
    const std::size_t whole = capacity + colour * PageBytes;
    {
      const std::lock_guard lock(mutex_);
      if (kept_.size() < MaxKept) {
        // Pages past KeptBytes go back to the system; the reservation stays.
        const std::size_t keep = (std::min(used, KeptBytes) + PageBytes - 1) / PageBytes * PageBytes;
        if (used > keep) madvise(base + keep, used - keep, MADV_DONTNEED);
        kept_.push_back({base, capacity, colour});
        return;
      }
    }
    munmap(start, whole);
  }

  static ReservationPool& Instance() {
    // Never destroyed: arenas of static frames may be released after it would be.
    static ReservationPool* pool = new ReservationPool;
    return *pool;
  }

 private:
  struct Kept {
    std::uint8_t* Base;
    std::size_t Capacity;
    std::size_t Colour;
  };
  ReservationPool() { kept_.reserve(MaxKept); }
  std::mutex mutex_;
  std::vector<Kept> kept_;
};

std::uint8_t* Reserve(std::size_t capacity, std::size_t& colour) {
  if (capacity == 0) return nullptr;
  if (std::uint8_t* kept = ReservationPool::Instance().Take(capacity, colour)) return kept;
  colour = NextColour();
  void* base = mmap(nullptr, capacity + colour * PageBytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) throw std::bad_alloc();
  return static_cast<std::uint8_t*>(base) + colour * PageBytes;
}

}  // namespace

ReservedArena::ReservedArena(std::size_t capacity)
    : base_(Reserve((capacity + PageBytes - 1) / PageBytes * PageBytes, colour_)),
      capacity_((capacity + PageBytes - 1) / PageBytes * PageBytes) {}

ReservedArena::~ReservedArena() { Release(); }

void ReservedArena::Release() {
  if (base_ != nullptr) ReservationPool::Instance().Give(base_, capacity_, colour_, reach_);
  base_ = nullptr;
  size_ = 0;
  reach_ = 0;
  capacity_ = 0;
}

ReservedArena::ReservedArena(const ReservedArena& other)
    : base_(Reserve(other.capacity_, colour_)), capacity_(other.capacity_) {
  if (other.size_ > 0) std::memcpy(base_, other.base_, other.size_);
  size_ = other.size_;
  reach_ = size_;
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
  reach_ = std::max(reach_, size_);
  return *this;
}

ReservedArena::ReservedArena(ReservedArena&& other) noexcept
    : colour_(other.colour_),
      base_(std::exchange(other.base_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      reach_(std::exchange(other.reach_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ReservedArena& ReservedArena::operator=(ReservedArena&& other) noexcept {
  if (this != &other) {
    Release();
    colour_ = other.colour_;
    base_ = std::exchange(other.base_, nullptr);
    size_ = std::exchange(other.size_, 0);
    reach_ = std::exchange(other.reach_, 0);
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
  reach_ = std::max(reach_, size_);
  return offset;
}

bool operator==(const ReservedArena& a, const ReservedArena& b) {
  return a.size_ == b.size_ && (a.size_ == 0 || std::memcmp(a.base_, b.base_, a.size_) == 0);
}

}  // namespace lockstep
