/*
 * Gives each Rotation its update once per tick, together with the entity that carries it.
 */
#include "simulation/units/RotationSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void RotationSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Rotation>([&](EntityHandle entity, Rotation& rotation) { rotation.Update(frame, entity); });
}

}  // namespace sim
