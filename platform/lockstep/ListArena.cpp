#include "platform/lockstep/ListArena.h"

#include <stdexcept>

namespace lockstep {

std::uint32_t ListArena::Move(std::uint32_t from, std::size_t fromBytes, std::size_t used, std::size_t bytes) {
  const std::size_t size = RegionBytes(bytes);
  if (size > arena_.Capacity()) throw std::length_error("list arena full");
  const auto sizeClass = static_cast<std::size_t>(std::bit_width(size) - 1);
  std::uint32_t to = free_[sizeClass];
  if (to != NoRegion) {
    std::memcpy(&free_[sizeClass], arena_.Data() + to, sizeof(std::uint32_t));
  } else {
    to = static_cast<std::uint32_t>(arena_.Grow(size));
  }
  if (used > 0) std::memcpy(arena_.Data() + to, arena_.Data() + from, used);
  if (fromBytes > 0) {
    const auto fromClass = static_cast<std::size_t>(std::bit_width(RegionBytes(fromBytes)) - 1);
    std::memcpy(arena_.Data() + from, &free_[fromClass], sizeof(std::uint32_t));
    free_[fromClass] = from;
  }
  return to;
}

}  // namespace lockstep
