#pragma once

#include <cstdint>
#include <string>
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

// The id's hexadecimal text: 16 upper-case digits, zero-padded ("000000000000001F"). The backend
// card catalogue's `reference` holds this text.
[[nodiscard]] inline std::string AssetIdHex(std::uint64_t value) {
  constexpr char Digits[] = "0123456789ABCDEF";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = Digits[value & 0xF];
  return text;
}
// The id's text form: the hexadecimal text in square brackets ("[000000000000001F]").
[[nodiscard]] inline std::string ToString(AssetId id) { return "[" + AssetIdHex(id.Value) + "]"; }

static_assert(sizeof(AssetId) == 8);
static_assert(std::is_trivially_copyable_v<AssetId>);

}  // namespace lockstep
