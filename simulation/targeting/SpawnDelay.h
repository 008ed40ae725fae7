#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {
class Frame;
}

// Ticks before a unit becomes active (the SpawnDelay component); the unit is held (Respawning,
// invulnerable, hidden, its path following stopped) meanwhile.
namespace sim::targeting {

// ticks is at least 1.
void InitializeSpawnDelay(Frame& frame, SpawnDelay& delay, lockstep::EntityHandle entity, std::uint16_t ticks);
// On the tick Delay goes from 1 to 0 the unit is released and the component removed: the caller
// must not use it afterwards.
void UpdateSpawnDelay(Frame& frame, SpawnDelay& delay, lockstep::EntityHandle entity);

}  // namespace sim::targeting
