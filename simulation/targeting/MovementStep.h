#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"

namespace sim {

class Frame;
struct FollowPath;
struct Movement;
struct Unit;
struct VeyTransform;

// A walking step and whether a unit walks, for a caller that has already found the walker's
// components.
namespace MovementStep {

// movement.Update(frame, entity, ...), given the entity's VeyTransform as a look-up would find it
// now; null has it looked up.
bool Update(Frame& frame, Movement& movement, lockstep::EntityHandle entity, lockstep::FixedVector2 targetPosition,
            lockstep::FixedPoint& deltaTime, lockstep::FixedVector2 transformDirection, VeyTransform* transform);

// A path follower's walk of the tick, for an existing unit the movement rules let walk: it keeps its
// place as a ranged attacker (Movement::IsHoldingForRangedAttack, asked while its behaviours are
// enabled), else steps along its path while it should move. transform is the entity's VeyTransform
// as a look-up would find it now.
void WalkPath(Frame& frame, lockstep::EntityHandle entity, Movement& movement, const Unit& unit, VeyTransform* transform);

// Movement::IsMoving(frame, entity), given the entity's Unit, VeyTransform and FollowPath as
// look-ups would find them now.
[[nodiscard]] bool IsMoving(Frame& frame, lockstep::EntityHandle entity, const Unit& unit, const VeyTransform& transform,
                            const FollowPath& followPath);

}  // namespace MovementStep

}  // namespace sim
