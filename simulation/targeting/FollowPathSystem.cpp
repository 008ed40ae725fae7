/*
 * Turns death and spawn signals into Stop and Resume on the entity's FollowPath; an entity without
 * that component is skipped, and the killer plays no part.
 */
#include "simulation/targeting/FollowPathSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {

void FollowPathSystem::OnDeath(Frame& frame, EntityHandle entity, EntityHandle) {
  if (FollowPath* followPath = frame.Entities().TryGet<FollowPath>(entity)) followPath->Stop();
}

void FollowPathSystem::OnSpawn(Frame& frame, EntityHandle entity) {
  if (FollowPath* followPath = frame.Entities().TryGet<FollowPath>(entity)) followPath->Resume();
}

}  // namespace sim
