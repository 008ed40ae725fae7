/*
 * Runs the countdown of each TargetLock, passing along its entity so that an expiring lock can
 * remove itself.
 */
#include "simulation/targeting/TargetLockSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {

void TargetLockSystem::Update(Frame& frame) {
  frame.Entities().ForEach<TargetLock>(
      [&](lockstep::EntityHandle entity, TargetLock& lock) { lock.Update(frame, entity); });
}

}  // namespace sim
