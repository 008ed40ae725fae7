#pragma once

#include <cstdint>
#include <type_traits>

namespace lockstep {

// A player reference: stores the player's index + 1, so a zeroed record refers to no player.
struct PlayerIndex {
  std::int32_t Raw = 0;

  static const PlayerIndex None;

  // index must be 0 or more.
  [[nodiscard]] static constexpr PlayerIndex FromIndex(int index) { return PlayerIndex{index + 1}; }

  // The 0-based player index; -1 for None.
  [[nodiscard]] constexpr int Index() const { return Raw - 1; }
  // A negative stored value (only from corrupt input) names no player either.
  [[nodiscard]] constexpr bool IsValid() const { return Raw > 0; }

  friend constexpr bool operator==(PlayerIndex a, PlayerIndex b) = default;

  [[nodiscard]] constexpr std::int32_t GetHashCode() const { return Raw; }
};

inline constexpr PlayerIndex PlayerIndex::None{0};

static_assert(sizeof(PlayerIndex) == 4);
static_assert(std::is_trivially_copyable_v<PlayerIndex>);

}  // namespace lockstep
