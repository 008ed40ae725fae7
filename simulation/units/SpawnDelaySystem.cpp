#include "simulation/units/SpawnDelaySystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/Walks.h"

namespace sim {

void SpawnDelaySystem::Update(Frame& frame) {
  ForEachHeld<SpawnDelay>(frame.Entities(),
      [&](lockstep::EntityHandle entity, SpawnDelay& component) { component.Update(frame, entity); });
}

}  // namespace sim
