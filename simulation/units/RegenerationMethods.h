#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;

class UnitSettings;
struct Regeneration;

// Heals a unit that has taken no damage for TimeToStartRegeneration seconds; any damage record
// applied to the unit restarts the wait.
template <>
struct RecordMethods<Regeneration> : RecordSelf<Regeneration> {
  // timeToStart: the gameplay settings' TimeToStartRegeneration.
  void Initialize(Frame& frame, lockstep::EntityHandle entity, const UnitSettings& settings,
                  lockstep::FixedPoint timeToStart);
  // "regenPerSecond" and "timeToStartRegen", each when present.
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration, std::int32_t level);
  // dt in seconds. Without a living, hurt Health or with no positive rate nothing happens, the wait
  // included. True when it healed.
  bool Update(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedPoint dt);
};

}  // namespace sim
