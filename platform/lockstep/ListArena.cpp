#include "platform/lockstep/ListArena.h"

#include <stdexcept>

namespace lockstep {

namespace {

std::uint32_t SizeClassOf(std::size_t regionBytes) { return static_cast<std::uint32_t>(std::bit_width(regionBytes) - 1); }

// Takes the free region at `offset` off the list when it is one of `sizeClass`.
bool TakeFreeRegionAt(ListArena& memory, ArenaList<FreeRegion>& freeList, std::uint64_t offset, std::uint32_t sizeClass) {
  const FreeRegion* regions = memory.At(freeList);
  for (std::uint32_t i = freeList.Count; i-- > 0;) {
    if (regions[i].Offset != offset) continue;
    if (regions[i].SizeClass != sizeClass) return false;
    memory.Erase(freeList, i);
    return true;
  }
  return false;
}

// Lists the region as free, joined with a free neighbour of its size again and again (two regions
// of 2^c make one of 2^(c+1)). The list has room for one more.
void FreeRegionAt(ListArena& memory, ArenaList<FreeRegion>& freeList, std::uint32_t offset, std::uint32_t sizeClass) {
  for (;;) {
    const std::uint64_t bytes = std::uint64_t{1} << sizeClass;
    if (TakeFreeRegionAt(memory, freeList, offset + bytes, sizeClass)) {
      ++sizeClass;
    } else if (offset >= bytes && TakeFreeRegionAt(memory, freeList, offset - bytes, sizeClass)) {
      offset -= static_cast<std::uint32_t>(bytes);
      ++sizeClass;
    } else {
      break;
    }
  }
  assert(freeList.Count < freeList.Capacity);
  memory.At(freeList)[freeList.Count++] = FreeRegion{offset, sizeClass};
}

}  // namespace

std::uint32_t ListArena::Move(std::uint32_t from, std::size_t fromBytes, std::size_t used, std::size_t bytes) {
  const std::size_t size = RegionBytes(bytes);
  if (size > arena_.Capacity()) throw std::length_error("list arena full");
  if (fromBytes > 0) {
    // A region at the top of the arena grows in place.
    if (from + fromBytes == arena_.Size()) {
      (void)arena_.Grow(size - fromBytes);
      return from;
    }
    // A region beside a free one of its size takes it in when it doubles.
    if (size == 2 * fromBytes) {
      const std::uint32_t sizeClass = SizeClassOf(fromBytes);
      if (TakeFreeRegionAt(*this, free_, from + fromBytes, sizeClass)) return from;
      if (from >= fromBytes) {
        const auto before = static_cast<std::uint32_t>(from - fromBytes);
        if (TakeFreeRegionAt(*this, free_, before, sizeClass)) {
          if (used > 0) {
            std::memmove(arena_.Data() + before, arena_.Data() + from, used);
            std::memset(arena_.Data() + before + used, 0, fromBytes);
          }
          return before;
        }
      }
    }
  }
  // The steps that can fail come first: a throw leaves every list where it was.
  if (fromBytes > 0) RoomForFreeRegion();
  std::uint32_t to = TakeFreeRegion(SizeClassOf(size));
  if (to == NoRegion) to = static_cast<std::uint32_t>(arena_.Grow(size));
  if (used > 0) {
    std::memcpy(arena_.Data() + to, arena_.Data() + from, used);
    std::memset(arena_.Data() + from, 0, used);  // the rest of the region is zero already
  }
  if (fromBytes > 0) FreeRegionAt(*this, free_, from, SizeClassOf(RegionBytes(fromBytes)));
  return to;
}

void ListArena::RoomForFreeRegion() {
  if (free_.Count < free_.Capacity) return;
  // Not through Move: the list's own old region is listed in the grown list.
  const std::size_t oldBytes = std::size_t{free_.Capacity} * sizeof(FreeRegion);
  const std::size_t bytes = RegionBytes(2 * oldBytes);
  const auto to = static_cast<std::uint32_t>(arena_.Grow(bytes));
  const ArenaList<FreeRegion> old = free_;
  const std::size_t used = std::size_t{old.Count} * sizeof(FreeRegion);
  if (used > 0) {
    std::memcpy(arena_.Data() + to, arena_.Data() + old.Offset, used);
    std::memset(arena_.Data() + old.Offset, 0, used);
  }
  free_.Offset = to;
  free_.Capacity = static_cast<std::uint32_t>(bytes / sizeof(FreeRegion));
  if (oldBytes > 0) At(free_)[free_.Count++] = FreeRegion{old.Offset, SizeClassOf(oldBytes)};
}

std::uint32_t ListArena::TakeFreeRegion(std::uint32_t sizeClass) {
  const FreeRegion* regions = At(free_);
  for (std::uint32_t i = free_.Count; i-- > 0;) {
    if (regions[i].SizeClass != sizeClass) continue;
    const std::uint32_t offset = regions[i].Offset;
    Erase(free_, i);
    return offset;
  }
  return NoRegion;
}

bool ArenaClaims::Claim(std::uint64_t offset, std::uint64_t bytes, std::uint64_t usedBytes) {
  if (offset % ReservedArena::Alignment != 0 || offset > bytes_.size() || bytes > bytes_.size() - offset) return false;
  assert(usedBytes <= bytes);
  std::uint8_t* claimed = bytes_.data() + offset;
  if (std::any_of(claimed, claimed + bytes, [](std::uint8_t b) { return b != Unclaimed; })) return false;
  std::memset(claimed, InUse, usedBytes);
  std::memset(claimed + usedBytes, Claimed, bytes - usedBytes);
  return true;
}

bool ArenaClaims::ClaimFreeRegions() {
  const ArenaList<FreeRegion>& list = memory_->FreeRegions();
  if (!ClaimList(list)) return false;
  const FreeRegion* regions = memory_->At(list);
  for (std::uint32_t i = 0; i < list.Count; ++i) {
    const std::uint32_t sizeClass = regions[i].SizeClass;
    if (sizeClass < std::bit_width(ListArena::MinBytes) - 1 || sizeClass >= 32) return false;
    if (!Claim(regions[i].Offset, std::uint64_t{1} << sizeClass, 0)) return false;
  }
  return true;
}

bool ArenaClaims::UnusedBytesZero() const {
  const std::uint8_t* data = memory_->Data();
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] != InUse && data[i] != 0) return false;
  }
  return true;
}

}  // namespace lockstep
