#pragma once

#include "platform/lockstep/EntityHandle.h"

namespace sim {
class Frame;
}

namespace sim::lifecycle {

// Takes the entity (its children, living barrack soldiers and stored projectiles too) out of play
// without destroying it: its running behaviour stopped, a stun more, movement, target, views,
// blocker and health switched off; with destroyWithDelay it also lives 0.5 s more.
void DisappearEntity(Frame& frame, lockstep::EntityHandle entity, bool destroyWithDelay);
// Brings it back; a time to live that DisappearEntity added keeps running.
void ReappearEntity(Frame& frame, lockstep::EntityHandle entity);

}  // namespace sim::lifecycle
