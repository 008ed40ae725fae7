/*
 * Builds the target positions that wave-modifier behaviours hand to combat, one kind tied to an
 * entity and the other to a point, and gives projectile configuration an empty body.
 */
#include <cstring>

#include "simulation/core/Frame.h"

namespace sim::WaveModifierBehaviorCombat {

using lockstep::EntityHandle;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

TargetPosition OnEntity(EntityHandle entity, EAttachPoint attachPoint) {
  TargetPosition position;
  // Clears every byte, so members not assigned below, LastKnownPosition here, start as zero.
  std::memset(static_cast<void*>(&position), 0, sizeof position);
  position.Type = TargetPositionType::Entity;
  position.Target = entity;
  position.AttachPoint = attachPoint;
  return position;
}

TargetPosition AtPoint(FixedVector3 point) {
  TargetPosition position;
  std::memset(static_cast<void*>(&position), 0, sizeof position);
  position.Type = TargetPositionType::Position;
  position.LastKnownPosition = point;
  return position;
}

void ConfigureProjectile(Frame&, ProjectileSettings&, EntityHandle, const IConfiguration&, std::int32_t, std::int32_t) {}

}  // namespace sim::WaveModifierBehaviorCombat
