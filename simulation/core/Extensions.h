#pragma once

// Small operations the rules call on entities, players, vectors and targeting masks. None keeps
// state of its own.

#include <cstdint>
#include <stdexcept>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/GeneratedRecords.h"

namespace sim {

class Frame;

namespace EntityExtensions {

// The owning player; none (stored value 0) without an `Owner`.
[[nodiscard]] lockstep::PlayerIndex Owner(lockstep::EntityHandle entity, const Frame& frame);
[[nodiscard]] lockstep::PlayerIndex Player(lockstep::EntityHandle entity, const Frame& frame);
// A valid handle of an entity that exists and whose `Owner` is the player: what a player's command
// may name.
[[nodiscard]] bool IsOwnedBy(lockstep::EntityHandle entity, const Frame& frame, lockstep::PlayerIndex player);
// x and y of the `VeyTransform` position. Throws std::out_of_range without a transform.
[[nodiscard]] lockstep::FixedVector2 Position(lockstep::EntityHandle entity, const Frame& frame);
// The transform's direction; (1, 0, 0) without a transform.
[[nodiscard]] lockstep::FixedVector3 Direction(lockstep::EntityHandle entity, const Frame& frame);
// OnBeforeEntityDestroyed, then destroyed at once.
void DestroyInstantly(lockstep::EntityHandle entity, Frame& frame);

}  // namespace EntityExtensions

// "Player {0} doesn't exist."
class PlayerNotFoundError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace PlayerRefExtensions {

// Throws PlayerNotFoundError "Player {0} doesn't exist." for the player's index.
[[noreturn]] void ThrowPlayerNotFound(lockstep::PlayerIndex player);
// The fields of the first `Player` component (in entity order) of that player, which the rules
// maintain. Throws PlayerNotFoundError.
[[nodiscard]] const PlayerFields& Fields(lockstep::PlayerIndex player, const Frame& frame);

// Player 1 for player 0; player 0 for every other value, none included.
[[nodiscard]] lockstep::PlayerIndex Opponent(lockstep::PlayerIndex player);

}  // namespace PlayerRefExtensions

// The gameplay state the rules maintain in their `Gameplay` singleton; false, and `state`
// untouched, when the frame has none.
[[nodiscard]] bool TryGetGameplayState(const Frame& frame, EGameplayState& state);

namespace FixedPointExtensions {
// seconds × the update rate, to the nearest tick with halves upward.
[[nodiscard]] std::int32_t ToTick(lockstep::FixedPoint seconds, const Frame& frame);
}  // namespace FixedPointExtensions

namespace FixedVector2Extensions {
[[nodiscard]] lockstep::FixedPoint CCPToAngle(lockstep::FixedVector2 v);
[[nodiscard]] constexpr lockstep::FixedVector2 Perpendicular(lockstep::FixedVector2 v) { return {-v.Y, v.X}; }
[[nodiscard]] constexpr lockstep::FixedVector3 SetZ(lockstep::FixedVector2 v, lockstep::FixedPoint z) { return {v.X, v.Y, z}; }
// The same place on the other player's half.
[[nodiscard]] constexpr lockstep::FixedVector2 FlipSide(lockstep::FixedVector2 v) { return {v.X, -v.Y}; }
}  // namespace FixedVector2Extensions

namespace FixedVector3Extensions {
[[nodiscard]] constexpr lockstep::FixedVector2 ProjectFrom3d(lockstep::FixedVector3 v) { return {v.X, v.Y + v.Z}; }
[[nodiscard]] constexpr lockstep::FixedVector2 ToVector2(lockstep::FixedVector3 v) { return {v.X, v.Y}; }
[[nodiscard]] constexpr lockstep::FixedVector3 ScaleX(lockstep::FixedVector3 v, lockstep::FixedPoint factor) {
  return {v.X * factor, v.Y, v.Z};
}
[[nodiscard]] constexpr lockstep::FixedVector3 FlipSide(lockstep::FixedVector3 v) { return {v.X, -v.Y, v.Z}; }
}  // namespace FixedVector3Extensions

namespace TargetingTypesExtensions {
// Every bit of `flag` is set in `mask`; a flag of 0 always passes.
[[nodiscard]] constexpr bool HasMovementFlag(std::uint8_t mask, std::uint8_t flag) { return (mask & flag) == flag; }
[[nodiscard]] constexpr bool HasUnitTagFlag(EUnitTags mask, EUnitTags flag) { return (mask & flag) == flag; }
[[nodiscard]] constexpr bool HasUnitTypeFlag(UnitTypeTarget mask, UnitTypeTarget flag) { return (mask & flag) == flag; }
// The targeting bit of a unit type; logs "Unknown unit type, add it to this method." and gives 0
// for a type outside the table.
[[nodiscard]] UnitTypeTarget ToUnitTypeTarget(EUnitType unitType);
}  // namespace TargetingTypesExtensions

}  // namespace sim
