/*
 * Drives the Spawn components: Update passes each to lifecycle::Update, and a completed respawn
 * passes the entity's Spawn, if it has one, to lifecycle::Restart.
 */
#include "simulation/lifecycle/SpawnSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/lifecycle/Spawn.h"

namespace sim {

void SpawnSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Spawn>([&](lockstep::EntityHandle entity, Spawn& component) { lifecycle::Update(frame, component, entity); });
}

void SpawnSystem::OnRespawnTimeCompleted(Frame& frame, EntityHandle entity) {
  if (Spawn* spawn = frame.Entities().TryGet<Spawn>(entity)) lifecycle::Restart(frame, *spawn, entity);
}

}  // namespace sim
