#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;

// The ability condition that holds while the unit, and its owner's unit count managers, have
// spawned fewer units of each named spawn group than their limits.
namespace SpawnCountCondition {

// The unit counts its spawns from now on.
void Initialize(Frame& frame, lockstep::EntityHandle entity);
// "maxSpawnCount" becomes every group's limit; the unit's counts then hold every group (at 0).
void Configure(Frame& frame, lockstep::EntityHandle entity, AbilityCondition_SpawnCount& condition,
               const IConfiguration& configuration, std::int32_t level);
// False, with the ability's cooldown restarted, when a count is missing or at its limit.
bool Check(Frame& frame, lockstep::EntityHandle entity, const AbilityCondition_SpawnCount& condition,
           UnitBehavior_Ability& ability);

}  // namespace SpawnCountCondition

}  // namespace sim
