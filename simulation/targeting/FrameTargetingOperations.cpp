/*
 * Finds the frame's PathManager singleton and flips an entity between the first two players,
 * keeping the owner stored in its Target in step with Owner.
 */
#include "simulation/targeting/FrameTargetingOperations.h"

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim::targeting {

PathManager* PathManagerOf(Frame& frame) { return frame.Entities().TryGetSingleton<PathManager>(); }

const PathManager* PathManagerOf(const Frame& frame) { return frame.Entities().TryGetSingleton<PathManager>(); }

void ChangeAlliance(Frame& frame, lockstep::EntityHandle entity) {
  Owner* owner = frame.Entities().TryGet<Owner>(entity);
  if (owner == nullptr) return;
  const lockstep::PlayerIndex first = lockstep::PlayerIndex::FromIndex(0);
  const lockstep::PlayerIndex second = lockstep::PlayerIndex::FromIndex(1);
  // The else matters: a swap from 1 to 0 must not go on to match the second test and swap back.
  if (owner->Player == second) {
    owner->Player = first;
  } else if (owner->Player == first) {
    owner->Player = second;
  }
  if (Target* target = frame.Entities().TryGet<Target>(entity)) target->OwnerPlayerRef = owner->Player;
}

}  // namespace sim::targeting
