/*
 * Switches an entity's Target on or off in answer to the spawn, death and path-completed signals;
 * an entity without one is left alone. OnInit prepares the searcher's lent lists, and the class
 * keeps no state of its own.
 */
#include "simulation/targeting/TargetSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/TargetSearch.h"

namespace sim {

void TargetSystem::OnInit(Frame& frame) { TargetSearcher::LentLists::Prepare(frame); }

void TargetSystem::OnSpawn(Frame& frame, lockstep::EntityHandle entity) {
  if (Target* target = frame.Entities().TryGet<Target>(entity)) target->Enable();
}

void TargetSystem::OnDeath(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle) {
  if (Target* target = frame.Entities().TryGet<Target>(entity)) target->Disable();
}

void TargetSystem::OnPathCompleted(Frame& frame, lockstep::EntityHandle entity) {
  if (Target* target = frame.Entities().TryGet<Target>(entity)) target->Disable();
}

}  // namespace sim
