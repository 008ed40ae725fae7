#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;
struct UnitBehavior_TargetEffectOnDrag;
struct UnitBehavior_TeleportOnDrag;

// A unit that, once dragged far enough and not stunned, applies its target effects to itself from
// DelayTime after the drop on every tick until it arrives or the drag ends.
template <>
struct RecordMethods<UnitBehavior_TargetEffectOnDrag> : RecordSelf<UnitBehavior_TargetEffectOnDrag> {
  // "thresholdDistance" and the target effects' own keys, at the unit's level.
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration);
  // A drop at least ThresholdDistance away from a unit that is not stunned starts the countdown
  // and runs EventOnStart; a shorter (or stunned) drop ends a running drag.
  void OnDragged(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedVector3 destination);
  void Update(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity);
  // Runs EventOnEnd and clears Dragged.
  void StopRunning(Frame& frame, lockstep::EntityHandle entity);
};

// A unit that, once dragged far enough and not stunned, vanishes and reappears at the drop point
// DelayTime later.
template <>
struct RecordMethods<UnitBehavior_TeleportOnDrag> : RecordSelf<UnitBehavior_TeleportOnDrag> {
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration);
  void OnDragged(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedVector3 destination);
  void Update(Frame& frame, lockstep::EntityHandle entity);
  // To DestinationPos, back in play, its blocker post there, and the appear effects.
  void Teleport(Frame& frame, lockstep::EntityHandle entity);
};

}  // namespace sim
