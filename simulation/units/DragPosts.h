#pragma once

// The two moves a drag gives a unit's post: a blocker's new idle position and a squad's new rally
// point. They are the blocking and squad rules' own operations; until those rules are built they
// live here, written to the same contract, so dragging has them.

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"

namespace sim {

class Frame;

namespace DragPosts {

// The blocker's Block gets its new post. An enabled blocker that is paired (states 1 to 6) with a
// live partner leaves the pair: a primary blocker (3, 4) frees its creep, a secondary one (5, 6)
// gives its side of the creep back. Then the state is MovingToIdleByUser when setMovingState, else
// Idle. Nothing without a Block.
void MoveIdlePositionByUser(Frame& frame, lockstep::EntityHandle blocker, lockstep::FixedVector2 worldPosition,
                            bool setMovingState);

// The squad entity moves to the rally point, every existing member with a Block gets its post at
// rally point + its formation offset (moving state set), and the taunt sound of the last member
// that has one plays at the rally point. Nothing without a Squad.
void SetSquadIdlePosition(Frame& frame, lockstep::EntityHandle squadEntity, lockstep::FixedVector2 worldPosition);

}  // namespace DragPosts

}  // namespace sim
