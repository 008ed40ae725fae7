/*
 * Updates every Spawn component, and restarts an entity's Spawn when its respawn time completes;
 * an entity without one is ignored.
 */
#include "simulation/units/SpawnSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void SpawnSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Spawn>([&](lockstep::EntityHandle entity, Spawn& component) { component.Update(frame, entity); });
}

void SpawnSystem::OnRespawnTimeCompleted(Frame& frame, EntityHandle entity) {
  if (Spawn* spawn = frame.Entities().TryGet<Spawn>(entity)) spawn->Restart(frame, entity);
}

}  // namespace sim
