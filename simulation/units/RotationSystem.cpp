#include "simulation/units/RotationSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/Walks.h"

namespace sim {

void RotationSystem::Update(Frame& frame) {
  ForEachHeld<Rotation>(frame.Entities(), [&](EntityHandle entity, Rotation& rotation) { rotation.Update(frame, entity); });
}

}  // namespace sim
