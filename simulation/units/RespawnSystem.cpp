/*
 * Advances the respawn countdowns once per tick, handing each component the entity it belongs to.
 */
#include "simulation/units/RespawnSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void RespawnSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Respawn>([&](lockstep::EntityHandle entity, Respawn& component) { component.Update(frame, entity); });
}

}  // namespace sim
