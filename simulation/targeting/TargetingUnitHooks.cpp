/*
 * Fills the unit hook table with functions that reach Target, Movement and FollowPath, so that
 * callers can drive these components through the table. InstallTargetingUnitHooks has to run
 * before a hook set here is called. The hooks keep no state and work from their arguments; one
 * whose component the entity lacks does nothing or answers false.
 */
#include "simulation/targeting/TargetingUnitHooks.h"

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/PathQueries.h"
#include "simulation/units/UnitHooks.h"

namespace sim {

namespace {

using lockstep::EntityHandle;

void InitializeTarget(Frame& frame, EntityHandle entity, const UnitSettings& settings, lockstep::PlayerIndex owner) {
  if (Target* target = frame.Entities().TryGet<Target>(entity)) target->Initialize(settings, owner);
}

void InitializeMovement(Frame& frame, EntityHandle entity, const UnitSettings& settings) {
  // The two components are independent: an entity may have either, both or neither. Movement is
  // initialized before FollowPath when both are there.
  auto& store = frame.Entities();
  if (Movement* movement = store.TryGet<Movement>(entity)) movement->Initialize(frame, entity, settings);
  if (FollowPath* followPath = store.TryGet<FollowPath>(entity)) followPath->Initialize(frame, entity, settings);
}

void EnableTarget(Frame& frame, EntityHandle entity) {
  if (Target* target = frame.Entities().TryGet<Target>(entity)) target->Enable();
}

void StopFollowingPath(Frame& frame, EntityHandle entity) {
  if (FollowPath* followPath = frame.Entities().TryGet<FollowPath>(entity)) followPath->Stop();
}

void ResumeFollowingPath(Frame& frame, EntityHandle entity) {
  if (FollowPath* followPath = frame.Entities().TryGet<FollowPath>(entity)) followPath->Resume();
}

lockstep::FixedVector2 ClosestPathPosition(Frame& frame, lockstep::FixedVector2 position, lockstep::FixedPoint offset) {
  return PathQueries::GetClosestPathPositionWithOffset(frame, position, offset, true);
}

void ConfigureMovement(Frame& frame, EntityHandle entity, const IConfiguration& configuration, std::int32_t level) {
  if (Movement* movement = frame.Entities().TryGet<Movement>(entity)) movement->Configure(frame, entity, configuration, level);
}

bool IsMoving(Frame& frame, EntityHandle entity) {
  // Has guards the static query, so an entity without Movement is reported as not moving.
  return frame.Entities().Has<Movement>(entity) && Movement::IsMoving(frame, entity);
}

}  // namespace

void InstallTargetingUnitHooks() {
  // This is a reference to the installed table itself, so the assignments below take effect at
  // once. Members not assigned here keep their value, and a second call sets the same behaviour
  // again.
  UnitHooks& hooks = InstalledUnitHooks();
  hooks.InitializeTarget = &InitializeTarget;
  hooks.InitializeMovement = &InitializeMovement;
  hooks.EnableTarget = &EnableTarget;
  hooks.StopFollowingPath = &StopFollowingPath;
  hooks.ResumeFollowingPath = &ResumeFollowingPath;
  hooks.ClosestPathPosition = &ClosestPathPosition;
  hooks.ConfigureMovement = &ConfigureMovement;
  hooks.IsMoving = &IsMoving;
  hooks.WriteMovementEnabled = [](Frame& frame, EntityHandle entity, bool enabled) {
    if (Movement* movement = frame.Entities().TryGet<Movement>(entity)) movement->Enabled = enabled;
  };
  // Sets the flag alone, unlike the EnableTarget hook, which goes through Target::Enable.
  hooks.WriteTargetDisabled = [](Frame& frame, EntityHandle entity, bool disabled) {
    if (Target* target = frame.Entities().TryGet<Target>(entity)) target->IsDisabled = disabled;
  };
  hooks.WriteTargetOwner = [](Frame& frame, EntityHandle entity, lockstep::PlayerIndex owner) {
    if (Target* target = frame.Entities().TryGet<Target>(entity)) target->OwnerPlayerRef = owner;
  };
  hooks.ReachedPathExit = [](Frame& frame, EntityHandle entity) {
    const FollowPath* path = frame.Entities().TryGet<FollowPath>(entity);
    // An entity with no FollowPath has no exit to reach, so the answer is false.
    return path != nullptr && path->HasReachedExit();
  };
}

}  // namespace sim
