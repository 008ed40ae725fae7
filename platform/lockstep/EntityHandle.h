#pragma once

#include <compare>
#include <cstdint>
#include <type_traits>

namespace lockstep {

// Names an entity slot and the generation of its occupant, so a handle to a destroyed entity never
// reaches the slot's next occupant. Live entities have versions from 1; version 0 is no entity.
struct EntityHandle {
  std::int32_t Index = 0;
  std::int32_t Version = 0;

  static const EntityHandle None;

  [[nodiscard]] constexpr bool IsValid() const { return Version != 0; }

  // Ordered by index, then version.
  friend constexpr bool operator==(EntityHandle a, EntityHandle b) = default;
  friend constexpr auto operator<=>(EntityHandle a, EntityHandle b) = default;

  // Index × 59209 + Version, wrapping in 32 bits.
  [[nodiscard]] constexpr std::int32_t GetHashCode() const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Index) * 59209u + static_cast<std::uint32_t>(Version));
  }
};

inline constexpr EntityHandle EntityHandle::None{0, 0};

static_assert(sizeof(EntityHandle) == 8);
static_assert(std::is_trivially_copyable_v<EntityHandle>);

}  // namespace lockstep
