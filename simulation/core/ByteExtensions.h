#pragma once

#include <cstdint>

// Bits of 8-bit flag sets. The bit number is taken modulo 32 (negative numbers too, as their low
// five bits); numbers 8 to 31 name no bit of the set.
namespace sim::ByteExtensions {

// False for bit numbers 8 to 31.
[[nodiscard]] constexpr bool IsBitSet(std::uint8_t flags, std::int32_t bit) {
  return (std::uint32_t{flags} & (1u << (bit & 31))) != 0;
}

// The set with the bit set (value true) or cleared; unchanged for bit numbers 8 to 31.
[[nodiscard]] constexpr std::uint8_t SetBit(std::uint8_t flags, std::int32_t bit, bool value) {
  const std::uint32_t mask = 1u << (bit & 31);
  return static_cast<std::uint8_t>(value ? (std::uint32_t{flags} | mask) : (std::uint32_t{flags} & ~mask));
}

}  // namespace sim::ByteExtensions
