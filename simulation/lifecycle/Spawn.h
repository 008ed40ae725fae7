#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {
class Frame;
}

// The state machine of a unit's spawning phase (the Spawn component, simulation/units/SpawnMethods.h).
// Operations taking the entity expect it to carry the component. Stop and Update may raise signals:
// look the component up again after them.
namespace sim::lifecycle {

// What a spawning phase shows (the Spawn fields ShowProgressBar, HideChildren, PlayAnimationOnce
// and IgnoreSpawnAnimation).
struct SpawnPhaseOptions {
  bool showProgressBar = false;
  bool hideChildren = false;
  bool playStartAnimation = false;
  bool ignoreSpawnAnimation = false;
};

// Stores the duration and options, drops any authority, then restarts unless disabled.
void Initialize(Frame& frame, Spawn& spawn, lockstep::EntityHandle entity, lockstep::FixedPoint duration,
                SpawnPhaseOptions options = {});
// Picks the state (SpawnRequested with a live authority, SpawningProgressBar with a bar, else the
// current one; SpawningAnimation when SPAWNING starts), re-enables and rewinds the timer.
void Restart(Frame& frame, Spawn& spawn, lockstep::EntityHandle entity);
// One tick of the state machine; stands still when disabled or Done.
void Update(Frame& frame, Spawn& spawn, lockstep::EntityHandle entity);
// Done; unless the unit is dying: target enabled, idle looped, children shown, disabled, unit Idle.
void Stop(Frame& frame, Spawn& spawn, lockstep::EntityHandle entity);
// Asks the authority's enable_spawn ability to cast; the entity's animator waits disabled.
void RequestSpawnAuthorityToSpawn(Frame& frame, Spawn& spawn, lockstep::EntityHandle entity);

}  // namespace sim::lifecycle
