#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {
class Frame;
class IConfiguration;
}

// The two unit behaviours that react to the player's drag of their unit.
namespace sim::lifecycle {

// A unit that, once dragged far enough and not stunned, applies its target effects to itself from
// DelayTime after the drop on every tick until it arrives or the drag ends.
// "thresholdDistance" and the target effects' own keys, at the unit's level.
void Configure(Frame& frame, UnitBehavior_TargetEffectOnDrag& drag, lockstep::EntityHandle entity,
               const IConfiguration& configuration);
// A drop at least ThresholdDistance away from a unit that is not stunned starts the countdown and
// runs EventOnStart; a shorter (or stunned) drop ends a running drag.
void OnDragged(Frame& frame, UnitBehavior_TargetEffectOnDrag& drag, lockstep::EntityHandle entity,
               lockstep::FixedVector3 destination);
void Update(Frame& frame, UnitBehavior_TargetEffectOnDrag& drag, lockstep::PlayerIndex owner,
            lockstep::EntityHandle entity);
// Runs EventOnEnd and clears Dragged.
void StopRunning(Frame& frame, UnitBehavior_TargetEffectOnDrag& drag, lockstep::EntityHandle entity);

// A unit that, once dragged far enough and not stunned, vanishes and reappears at the drop point
// DelayTime later.
void Configure(Frame& frame, UnitBehavior_TeleportOnDrag& drag, lockstep::EntityHandle entity,
               const IConfiguration& configuration);
void OnDragged(Frame& frame, UnitBehavior_TeleportOnDrag& drag, lockstep::EntityHandle entity,
               lockstep::FixedVector3 destination);
void Update(Frame& frame, UnitBehavior_TeleportOnDrag& drag, lockstep::EntityHandle entity);
// To DestinationPos, back in play, its blocker post there, and the appear effects.
void Teleport(Frame& frame, UnitBehavior_TeleportOnDrag& drag, lockstep::EntityHandle entity);

}  // namespace sim::lifecycle
