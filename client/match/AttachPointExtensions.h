#pragma once

#include <functional>

#include "simulation/core/Frame.h"
#include "simulation/match/GeneratedRecords.h"

namespace client {

// What the in-match client shows of an entity: the attach points of its current animation, or
// none when the entity has no view, its view no animator, or the animator shows none. The
// match client installs the look-up; until then no entity has a view.
class EntityAttachPointViews {
 public:
  using LookUp = std::function<const sim::AttachPoints*(lockstep::EntityHandle)>;
  static void Install(LookUp lookUp);
  [[nodiscard]] static const sim::AttachPoints* CurrentClientAttachPoints(lockstep::EntityHandle entity);
};

namespace Utils::TargetPositionExtensions {
// The target's aim point where its view draws it: the transform's position plus, for an attach
// point other than Floor, the shown offset (then changed is true). Unchanged for a target that
// is no live entity, has no view with attach points, or has no transform.
[[nodiscard]] sim::TargetPosition ToClientAttachPoints(const sim::TargetPosition& position, const sim::Frame& frame, bool& changed);
}  // namespace Utils::TargetPositionExtensions

}  // namespace client
