#pragma once

// Operations on entities that read or change the units' components.

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/RecordSupport.h"

namespace sim {

class Frame;

namespace EntityExtensions {

// Has `Health` with current health above 0.
[[nodiscard]] bool IsAlive(lockstep::EntityHandle entity, const Frame& frame);
// The `Unit` level; 1 without a `Unit`.
[[nodiscard]] std::uint8_t Level(lockstep::EntityHandle entity, const Frame& frame);
// The squad's idle position, else the block's, else the transform's position.
[[nodiscard]] lockstep::FixedVector2 IdlePosition(lockstep::EntityHandle entity, const Frame& frame);
// With `Health`: force-kills it (invulnerability cleared, health 0) and raises OnDeath with no
// killer and EventDeath; the entity stays. Without: OnBeforeEntityDestroyed, then destroyed at once.
void KillOrDestroy(lockstep::EntityHandle entity, Frame& frame);
// Writes the transform's direction and hands it to the entity's Animator, each where present.
void SetDirection(lockstep::EntityHandle entity, Frame& frame, lockstep::FixedVector3 direction);
// The soldier list of the entity's barrack (the rules' TowerBarrack, read through its fields);
// none for an entity without one.
[[nodiscard]] lockstep::ListPtr<lockstep::EntityHandle> BarrackSoldiers(lockstep::EntityHandle entity, const Frame& frame);

}  // namespace EntityExtensions

}  // namespace sim
