#include "simulation/targeting/TargetLockSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/core/Walks.h"

namespace sim {

void TargetLockSystem::Update(Frame& frame) {
  ForEachHeld<TargetLock>(frame.Entities(),
      [&](lockstep::EntityHandle entity, TargetLock& lock) { lock.Update(frame, entity); });
}

}  // namespace sim
