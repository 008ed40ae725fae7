#pragma once

#include <cstdint>

#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

struct Spawn;

// A unit's spawning phase: a timer (with or without a progress bar), a SPAWNING animation, or a
// wait for the spawn authority's "enable_spawn" ability. Its state machine is the unit's life's
// (simulation/lifecycle/Spawn.h); these are its reads and plain switches.
template <>
struct RecordMethods<Spawn> : RecordSelf<Spawn> {
  static constexpr const char* EnableSpawnAbility = "enable_spawn";

  // 1 - RemainingTime / TotalTime; 1 when TotalTime is 0.
  [[nodiscard]] lockstep::FixedPoint GetProgress() const;
  [[nodiscard]] bool CanMove() const;
  void Enable();
  void Disable();
};

}  // namespace sim
