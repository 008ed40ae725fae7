#include "platform/lockstep/FixedPoint.h"
#include "simulation/authoring/engine/GeneratedEntityComponents.h"
#include "simulation/authoring/engine/SceneExport.h"

namespace sim::authoring {

using lockstep::FixedPoint;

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
  Prototype.Position = lockstep::FixedVector3{FixedPoint::FromFloat(world.x), FixedPoint::FromFloat(world.y), FixedPoint::Zero()};
}

void EntityComponentTransform2D::Refresh() {
  if (Owner() == nullptr) return;
  if (AutoSetPosition) {
    const engine::Vector3 scene = ScenePosition(*Owner());
    Prototype.Position = lockstep::FixedVector2{FixedPoint::FromFloat(scene.x), FixedPoint::FromFloat(scene.y)};
  }
  if (AutoSetRotation) Prototype.Rotation = FixedPoint::FromFloat(Owner()->Rotation().EulerZDegrees());
}

void EntityComponentTransform2DVertical::Refresh() {
  if (Owner() == nullptr) return;
  if (AutoSetPosition) Prototype.Position = FixedPoint::FromFloat(-ScenePosition(*Owner()).z);
  if (AutoSetHeight) Prototype.Height = FixedPoint::FromFloat(Owner()->LossyScale().y);
}

void EntityComponentNavMeshPathfinder::Refresh() {
  if (const NavMeshDefinition* definition = InitialTargetNavMeshReference.Get()) {
    Prototype.InitialTargetNavMeshName = definition->Name();
  }
}

}  // namespace sim::authoring
