#include "platform/lockstep/FixedPoint.h"
#include "simulation/authoring/engine/GeneratedEntityComponents.h"
#include "simulation/authoring/engine/SceneExport.h"

namespace sim::authoring {

engine::Vector3 ScenePosition(const engine::SceneObject& object) {
  // The engine anchors root objects to the screen; a stage's origin is the scene's own, so that
  // offset is taken out again.
  const engine::SceneObject* root = &object;
  while (root->Parent() != nullptr) root = root->Parent();
  const engine::Vector3 world = object.Position();
  const engine::Vector3 anchoring = root->Position() - root->localPosition;
  return world - anchoring;
}

void EntityComponentVeyTransform::Refresh() {
  if (!AutoSetPosition || Owner() == nullptr) return;
  // The board lies in the scene's x-y plane; the simulation's positions have no height.
  const engine::Vector3 world = ScenePosition(*Owner());
  Prototype.Position = lockstep::FixedVector3{lockstep::FixedPoint::FromFloat(world.x), lockstep::FixedPoint::FromFloat(world.y),
                                              lockstep::FixedPoint::Zero()};
}

}  // namespace sim::authoring
