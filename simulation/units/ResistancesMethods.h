#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;
class UnitSettings;
struct Resistances;
enum class EDamageType : std::int32_t;

// Physical armour and magic resistance, in percent.
template <>
struct RecordMethods<Resistances> : RecordSelf<Resistances> {
  void Initialize(const UnitSettings& settings);
  // "armor" and "magicResistance", each when present.
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration, std::int32_t level);
  // The resistance in percent of `entity` (the damaged unit itself) with its Armor or
  // MagicResistance stat added (× 100), clamped to 0..Constants::MaxResistanceValue; 0 for True.
  [[nodiscard]] lockstep::FixedPoint GetResistanceValue(Frame& frame, EDamageType damageType,
                                                        lockstep::EntityHandle entity) const;
  // 1 - max(0, resistance - piercing) / 100; 1 for True damage.
  [[nodiscard]] lockstep::FixedPoint GetResistanceMultiplier(Frame& frame, lockstep::EntityHandle entity,
                                                             EDamageType damageType, lockstep::FixedPoint piercing) const;
};

}  // namespace sim
