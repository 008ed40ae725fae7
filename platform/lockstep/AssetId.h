#pragma once

#include <cstdint>
#include <type_traits>

namespace lockstep {

// The 64-bit id of a data asset; 0 names no asset.
struct AssetId {
  std::uint64_t Value = 0;

  static const AssetId None;

  [[nodiscard]] constexpr bool IsValid() const { return Value != 0; }

  friend constexpr bool operator==(AssetId a, AssetId b) = default;

  // Low 32 bits XOR high 32 bits.
  [[nodiscard]] constexpr std::int32_t GetHashCode() const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Value) ^ static_cast<std::uint32_t>(Value >> 32));
  }
};

inline constexpr AssetId AssetId::None{0};

static_assert(sizeof(AssetId) == 8);
static_assert(std::is_trivially_copyable_v<AssetId>);

}  // namespace lockstep
