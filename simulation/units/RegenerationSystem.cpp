#include "simulation/units/RegenerationSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/Walks.h"

namespace sim {

void RegenerationSystem::Update(Frame& frame) {
  ForEachHeld<Regeneration>(frame.Entities(), [&](lockstep::EntityHandle entity, Regeneration& component) { (void)component.Update(frame, entity, frame.DeltaTime()); });
}

}  // namespace sim
