#include "simulation/units/TimeToLiveSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/core/Walks.h"

namespace sim {

void TimeToLiveSystem::Update(Frame& frame) {
  ForEachHeld<TimeToLive>(frame.Entities(), [&](lockstep::EntityHandle entity, TimeToLive& component) { component.Update(frame, entity); });
}

}  // namespace sim
