/*
 * Each tick refills the slots from the animator's current points, so values set by hand on an
 * animated entity are overwritten.
 */
#include "simulation/units/AttachPointsSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/GeneratedAssets.h"

namespace sim {

void AttachPointsSystem::Update(Frame& frame) {
  frame.Entities().ForEach<AttachPoints, Animator>(
      [&](EntityHandle, AttachPoints& points, Animator& animator) {
        points.Set(animator.GetAttachPoints(frame), animator.Direction);
      });
}

}  // namespace sim
