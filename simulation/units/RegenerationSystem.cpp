/*
 * Advances the Regeneration components each tick by the frame's delta time and ignores whether
 * they healed.
 */
#include "simulation/units/RegenerationSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void RegenerationSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Regeneration>([&](lockstep::EntityHandle entity, Regeneration& component) { (void)component.Update(frame, entity, frame.DeltaTime()); });
}

}  // namespace sim
