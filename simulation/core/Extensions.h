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
struct Player;  // the rules' player component

namespace EntityExtensions {

// The owning player; none (stored value 0) without an `Owner`.
[[nodiscard]] lockstep::PlayerIndex Owner(lockstep::EntityHandle entity, const Frame& frame);
[[nodiscard]] lockstep::PlayerIndex Player(lockstep::EntityHandle entity, const Frame& frame);
// A valid handle of an entity that exists and whose `Owner` is the player: what a player's command
// may name.
[[nodiscard]] bool IsOwnedBy(lockstep::EntityHandle entity, const Frame& frame, lockstep::PlayerIndex player);
// Has `Health` with current health above 0.
[[nodiscard]] bool IsAlive(lockstep::EntityHandle entity, const Frame& frame);
// The `Unit` level; 1 without a `Unit`.
[[nodiscard]] std::uint8_t Level(lockstep::EntityHandle entity, const Frame& frame);
// x and y of the `VeyTransform` position. Throws std::out_of_range without a transform.
[[nodiscard]] lockstep::FixedVector2 Position(lockstep::EntityHandle entity, const Frame& frame);
// The squad's idle position, else the block's, else the transform's position.
[[nodiscard]] lockstep::FixedVector2 IdlePosition(lockstep::EntityHandle entity, const Frame& frame);
// The transform's direction; (1, 0, 0) without a transform.
[[nodiscard]] lockstep::FixedVector3 Direction(lockstep::EntityHandle entity, const Frame& frame);
// Sets the movement space of the entity's `Unit` and `Target`, each where present.
void ChangeEntityMovementSpace(lockstep::EntityHandle entity, Frame& frame, EMovementSpace space);
// With `Health`: force-kills it (invulnerability cleared, health 0) and raises OnDeath with no
// killer and EventDeath; the entity stays. Without: OnBeforeEntityDestroyed, then destroyed at once.
void KillOrDestroy(lockstep::EntityHandle entity, Frame& frame);
// OnBeforeEntityDestroyed, then destroyed at once.
void DestroyInstantly(lockstep::EntityHandle entity, Frame& frame);
// Writes the transform's direction and hands it to the entity's Animator, each where present.
void SetDirection(lockstep::EntityHandle entity, Frame& frame, lockstep::FixedVector3 direction);
// Takes the entity (its children, living barrack soldiers and stored projectiles too) out of play
// without destroying it; with destroyWithDelay it also lives 0.5 s more.
void DisappearEntity(Frame& frame, lockstep::EntityHandle entity, bool destroyWithDelay);
// Brings it back; a time to live that DisappearEntity added keeps running.
void ReappearEntity(Frame& frame, lockstep::EntityHandle entity);

}  // namespace EntityExtensions

// "Player {0} doesn't exist."
class PlayerNotFoundError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace PlayerRefExtensions {

// Player 1 for player 0; player 0 for every other value, none included.
[[nodiscard]] lockstep::PlayerIndex Opponent(lockstep::PlayerIndex player);
// The first `Player` component (in entity order) of that player. Throws PlayerNotFoundError.
[[nodiscard]] ::sim::Player& Component(lockstep::PlayerIndex player, Frame& frame);
// The entity carrying that `Player` component. Throws PlayerNotFoundError.
[[nodiscard]] lockstep::EntityHandle Entity(lockstep::PlayerIndex player, Frame& frame);

}  // namespace PlayerRefExtensions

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
