#pragma once

#include <cstdint>
#include <span>

namespace lockstep {

// 64-bit checksum of a frame's serialised bytes (XXH3), the same on every machine.
[[nodiscard]] std::uint64_t Checksum64(std::span<const std::uint8_t> bytes);

}  // namespace lockstep
