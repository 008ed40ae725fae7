/*
 * Advances each Despawn component by one tick, handing it the entity it belongs to.
 */
#include "simulation/units/DespawnSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void DespawnSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Despawn>([&](lockstep::EntityHandle entity, Despawn& component) { component.Update(frame, entity); });
}

}  // namespace sim
