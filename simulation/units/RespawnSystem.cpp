#include "simulation/units/RespawnSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/Walks.h"

namespace sim {

void RespawnSystem::Update(Frame& frame) {
  ForEachHeld<Respawn>(frame.Entities(), [&](lockstep::EntityHandle entity, Respawn& component) { component.Update(frame, entity); });
}

}  // namespace sim
