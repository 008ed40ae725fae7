/*
 * Moves a target's aim point to where its view draws it, from the frame's transform and the shown
 * attach points, which come through one process-wide look-up set by Install.
 */
#include "client/match/AttachPointExtensions.h"

#include "simulation/core/RecordMethods.h"

namespace client {
namespace {
EntityAttachPointViews::LookUp& Views() {
  // Built on first use, so an Install during static initialization finds it ready.
  static EntityAttachPointViews::LookUp lookUp;
  return lookUp;
}
}  // namespace

void EntityAttachPointViews::Install(LookUp lookUp) { Views() = std::move(lookUp); }

const sim::AttachPoints* EntityAttachPointViews::CurrentClientAttachPoints(lockstep::EntityHandle entity) {
  return Views() ? Views()(entity) : nullptr;
}

sim::TargetPosition Utils::TargetPositionExtensions::ToClientAttachPoints(const sim::TargetPosition& position, const sim::Frame& frame,
                                                                         bool& changed) {
  changed = false;
  sim::TargetPosition copy = position;
  if (!frame.Entities().Exists(copy.Target)) return copy;
  const sim::AttachPoints* shown = EntityAttachPointViews::CurrentClientAttachPoints(copy.Target);
  if (shown == nullptr) return copy;
  const sim::VeyTransform* transform = frame.Entities().TryGet<sim::VeyTransform>(copy.Target);
  if (transform == nullptr) return copy;
  copy.LastKnownPosition = transform->Position;
  // For Floor the position is still refreshed from the transform, but changed stays false.
  if (copy.AttachPoint != sim::EAttachPoint::Floor) {
    copy.LastKnownPosition += shown->GetOffset(copy.AttachPoint);
    changed = true;
  }
  return copy;
}

}  // namespace client
