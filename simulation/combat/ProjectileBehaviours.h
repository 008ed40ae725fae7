#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;

// What a projectile does besides flying to its target: split into a cluster, seek a living target,
// ricochet on to further targets. The union sits in the firing attack's settings and is
// duplicated into every projectile fired; the projectile's copy keeps the kind's state. Tags 0 and
// above 4 do nothing.
namespace ProjectileBehaviours {

// On the settings of an attack (entity = the unit) or on a projectile's own copy (entity = the
// projectile). The projectile form reads and writes the projectile's component.
void Initialize(Frame& frame, ProjectileBehaviour& behaviour, lockstep::EntityHandle entity);
void Configure(Frame& frame, ProjectileBehaviour& behaviour, lockstep::EntityHandle entity,
               const IConfiguration& configuration, std::int32_t level, std::int32_t upgradeLevel);
// Once per tick before the flight. `snapshot` is the component as it was at the start of the
// tick; the kind's state is written into the live component's Behaviour.
void Update(Frame& frame, lockstep::EntityHandle projectile, const Projectile& snapshot);
void Deinitialize(Frame& frame, ProjectileBehaviour& behaviour);
// A copy owning its own lists.
[[nodiscard]] ProjectileBehaviour Duplicate(Frame& frame, const ProjectileBehaviour& behaviour);

}  // namespace ProjectileBehaviours

}  // namespace sim
