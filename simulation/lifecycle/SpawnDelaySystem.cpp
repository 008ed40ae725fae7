/*
 * Walks the SpawnDelay components and hands each, with its entity, to targeting::UpdateSpawnDelay;
 * no state is kept here.
 */
#include "simulation/lifecycle/SpawnDelaySystem.h"

#include "simulation/core/Frame.h"
#include "simulation/targeting/SpawnDelay.h"

namespace sim {

void SpawnDelaySystem::Update(Frame& frame) {
  frame.Entities().ForEach<SpawnDelay>(
      [&](lockstep::EntityHandle entity, SpawnDelay& component) { targeting::UpdateSpawnDelay(frame, component, entity); });
}

}  // namespace sim
