/*
 * Drives every SpawnDelay component from the system's update; the record's own Update does the
 * work.
 */
#include "simulation/units/SpawnDelaySystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void SpawnDelaySystem::Update(Frame& frame) {
  frame.Entities().ForEach<SpawnDelay>(
      [&](lockstep::EntityHandle entity, SpawnDelay& component) { component.Update(frame, entity); });
}

}  // namespace sim
