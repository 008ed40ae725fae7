#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;

struct Respawn;

// The countdown that brings a dead unit back. TimeElapsed holds the time still to count down.
template <>
struct RecordMethods<Respawn> : RecordSelf<Respawn> {
  void Initialize(lockstep::FixedPoint timeTotal);
  // "respawn" sets TimeTotal and completes a running countdown at the next update.
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration, std::int32_t level);
  void StartCountdown();
  // A running countdown completes at the next update.
  void Complete();
  // Counts a running countdown down by the scaled delta time; at 0 it stops and raises
  // OnRespawnTimeCompleted.
  void Update(Frame& frame, lockstep::EntityHandle entity);
  // dt scaled by the entity's RespawnTime stat s: dt × s for s >= 1, else dt / (2 - s); dt without
  // UnitStats.
  [[nodiscard]] static lockstep::FixedPoint ApplyRespawnMultiplier(Frame& frame, lockstep::EntityHandle entity,
                                                                   lockstep::FixedPoint dt);
};

}  // namespace sim
