#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;

struct Despawn;

// Waits Delay seconds, fades the entity's Animator out over FadeTotalTime, then ends the entity.
template <>
struct RecordMethods<Despawn> : RecordSelf<Despawn> {
  // Enabled, waiting `delay`; IsFading is left as it was.
  void Initialize(lockstep::FixedPoint fadeOutTime, lockstep::FixedPoint delay);
  void Enable();
  void Disable();
  // At the end of the fade the animator's alpha goes back to 1 and the animator is disabled, the
  // despawn disables itself and the entity is killed (with Health) or destroyed.
  void Update(Frame& frame, lockstep::EntityHandle entity);
};

}  // namespace sim
