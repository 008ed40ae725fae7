/*
 * Drives the lifetime timers once per tick; counting and expiry are decided inside each
 * component's own Update.
 */
#include "simulation/units/TimeToLiveSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void TimeToLiveSystem::Update(Frame& frame) {
  frame.Entities().ForEach<TimeToLive>([&](lockstep::EntityHandle entity, TimeToLive& component) { component.Update(frame, entity); });
}

}  // namespace sim
