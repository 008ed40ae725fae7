#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;

struct Spawn;
struct SpawnDelay;

// A unit's spawning phase: a timer (with or without a progress bar), a SPAWNING animation, or a
// wait for the spawn authority's "enable_spawn" ability. Operations taking the entity expect it to
// carry this component. Stop and Update may raise signals: look the component up again after them.
template <>
struct RecordMethods<Spawn> : RecordSelf<Spawn> {
  static constexpr const char* EnableSpawnAbility = "enable_spawn";

  // Stores the duration and flags, drops any authority, then restarts unless disabled.
  void Initialize(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedPoint duration, bool showProgressBar,
                  bool hideChildren, bool playStartAnimation, bool ignoreSpawnAnimation);
  // Picks the state (SpawnRequested with a live authority, SpawningProgressBar with a bar, else the
  // current one; SpawningAnimation when SPAWNING starts), re-enables and rewinds the timer.
  void Restart(Frame& frame, lockstep::EntityHandle entity);
  // One tick of the state machine; stands still when disabled or Done.
  void Update(Frame& frame, lockstep::EntityHandle entity);
  // Done; unless the unit is dying: target enabled, idle looped, children shown, disabled, unit Idle.
  void Stop(Frame& frame, lockstep::EntityHandle entity);
  // Asks the authority's enable_spawn ability to cast; the entity's animator waits disabled.
  void RequestSpawnAuthorityToSpawn(Frame& frame, lockstep::EntityHandle entity);

  // 1 - RemainingTime / TotalTime; 1 when TotalTime is 0.
  [[nodiscard]] lockstep::FixedPoint GetProgress() const;
  [[nodiscard]] bool CanMove() const;
  void Enable();
  void Disable();
};

// Ticks before a unit becomes active; the unit is held (Respawning, invulnerable, hidden) meanwhile.
template <>
struct RecordMethods<SpawnDelay> : RecordSelf<SpawnDelay> {
  // ticks is at least 1.
  void Initialize(Frame& frame, lockstep::EntityHandle entity, std::uint16_t ticks);
  // On the tick Delay goes from 1 to 0 the unit is released and this component removed: the
  // caller must not use it afterwards.
  void Update(Frame& frame, lockstep::EntityHandle entity);
};

}  // namespace sim
