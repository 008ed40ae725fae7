// The two unit behaviours that react to the player's drag of their unit.

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/Hooks.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/UnitEventActions.h"
#include "simulation/units/UnitHooks.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

// An entity without a Unit reads its configuration at level 1, the first entry of each array.
std::int32_t LevelOf(Frame& frame, EntityHandle entity) {
  const Unit* unit = frame.Entities().TryGet<Unit>(entity);
  return unit != nullptr ? unit->Level : 1;
}

// The drop is far enough from the unit (all three coordinates) and the unit is not stunned.
bool StartsDrag(Frame& frame, EntityHandle entity, FixedVector3 destination, FixedPoint threshold) {
  // An entity without a transform is measured from the origin.
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(entity);
  const FixedVector3 position = transform != nullptr ? transform->Position : FixedVector3{};
  // Compares squares, which avoids a square root. The limit itself counts: with threshold 3, a
  // drop 3 away gives 9 >= 9 and starts the drag, while one 2 away gives 4 and does not.
  return lockstep::DistanceSquared(position, destination) >= threshold * threshold && !Unit::IsStunned(frame, entity);
}

// A unit busy with a behaviour it may not leave holds its drag reaction back.
bool IsHeldByRunningBehaviour(Frame& frame, EntityHandle entity) {
  const Unit* unit = frame.Entities().TryGet<Unit>(entity);
  // An entity without a Unit is not held back.
  return unit != nullptr && unit->IsRunningBehavior() && !unit->IsRunningBehaviourCancelable;
}

// Event actions run on the unit, in list order; the list is looked up again after each.
void RunActions(Frame& frame, EntityHandle entity, lockstep::ListPtr<UnitAbilities> ptr) {
  lockstep::FrameList<UnitAbilities> list;
  // Resolving in the loop condition ends the run if an action has left the list unresolvable, and
  // reading the count afresh takes in changes to its length.
  for (std::int32_t i = 0; frame.Heap().TryResolve(ptr, list) && i < list.Count(); ++i) {
    // Copied out of the list before running, because the action may change the storage it came
    // from.
    const UnitAbilities action = list[i];
    UnitEventActions::Run(frame, entity, action);
  }
}

void ReadThreshold(Frame& frame, EntityHandle entity, const IConfiguration& configuration, FixedPoint& threshold) {
  // A missing key zeroes the look-up's out value, so the local protects the threshold already set.
  FixedPoint value{};
  if (configuration.TryGetValue("thresholdDistance", LevelOf(frame, entity), value)) threshold = value;
}

}  // namespace

void RecordMethods<UnitBehavior_TargetEffectOnDrag>::Configure(Frame& frame, EntityHandle entity,
                                                               const IConfiguration& configuration) {
  ReadThreshold(frame, entity, configuration, Self().ThresholdDistance);
  RequireHook(InstalledUnitHooks().ConfigureTargetEffects, "UnitHooks::ConfigureTargetEffects")(
      frame, Self().TargetEffects, configuration, LevelOf(frame, entity));
}

void RecordMethods<UnitBehavior_TargetEffectOnDrag>::OnDragged(Frame& frame, EntityHandle entity, FixedVector3 destination) {
  auto& self = Self();
  self.DestinationPos = destination;
  if (StartsDrag(frame, entity, destination, self.ThresholdDistance)) {
    // Another far drop during a drag restarts the countdown and runs the start actions again, with
    // no end actions in between.
    self.RemainingTime = self.DelayTime;
    self.Dragged = true;
    RunActions(frame, entity, self.EventOnStart);
  } else if (self.Dragged) {
    // A drop too close to the unit, or one made while it is stunned, ends a drag in progress.
    StopRunning(frame, entity);
  }
}

void RecordMethods<UnitBehavior_TargetEffectOnDrag>::Update(Frame& frame, lockstep::PlayerIndex owner, EntityHandle entity) {
  auto& self = Self();
  // Returning before the subtraction freezes the countdown while the unit is disabled or held.
  if (self.IsDisabled || !self.Dragged || IsHeldByRunningBehaviour(frame, entity)) return;
  self.RemainingTime = self.RemainingTime - frame.DeltaTime();
  // With a delay of 1 second and ticks of 0.25, the effects first land on the fourth Update that
  // gets this far.
  if (self.RemainingTime > FixedPoint::Zero()) return;
  // The countdown is not reset: the effects land again on every tick until the drag ends.
  if (const auto apply = InstalledUnitHooks().ApplyTargetEffectsToSelf; apply != nullptr) {
    // This hook is optional: when none is installed, the countdown still runs but nothing is
    // applied.
    apply(frame, self.TargetEffects, owner, entity);
  }
}

// Only a drag that started ends: a unit arriving somewhere undragged runs no EventOnEnd.
void RecordMethods<UnitBehavior_TargetEffectOnDrag>::StopRunning(Frame& frame, EntityHandle entity) {
  if (!Self().Dragged) return;
  // The end actions run while Dragged is still set; it is cleared after them.
  RunActions(frame, entity, Self().EventOnEnd);
  Self().Dragged = false;
}

void RecordMethods<UnitBehavior_TeleportOnDrag>::Configure(Frame& frame, EntityHandle entity,
                                                           const IConfiguration& configuration) {
  ReadThreshold(frame, entity, configuration, Self().ThresholdDistance);
}

void RecordMethods<UnitBehavior_TeleportOnDrag>::OnDragged(Frame& frame, EntityHandle entity, FixedVector3 destination) {
  auto& self = Self();
  // Stored before the distance check, so while a teleport is pending, a drop that starts no new
  // drag still moves its target and leaves the countdown running.
  self.DestinationPos = destination;
  if (!StartsDrag(frame, entity, destination, self.ThresholdDistance)) return;
  self.RemainingTime = self.DelayTime;
  self.Dragged = true;
  // Makes the next Update that is not held run the disappear step for this drag.
  self.Disappeared = false;
}

void RecordMethods<UnitBehavior_TeleportOnDrag>::Update(Frame& frame, EntityHandle entity) {
  auto& self = Self();
  if (self.IsDisabled || !self.Dragged || IsHeldByRunningBehaviour(frame, entity)) return;
  // Runs once per started drag, on the first Update that is not held. The countdown begins in that
  // same Update, so a delay of 0 hides and teleports the unit in one tick.
  if (!self.Disappeared) {
    // The effects are spawned before the entity disappears, while it still stands at its old
    // position.
    RequireHook(InstalledUnitHooks().SpawnVisualEffectsOnSelf, "UnitHooks::SpawnVisualEffectsOnSelf")(
        frame, self.DisappearVisualEffects, entity);
    EntityExtensions::DisappearEntity(frame, entity, false);
    self.Disappeared = true;
  }
  self.RemainingTime = self.RemainingTime - frame.DeltaTime();
  if (self.RemainingTime <= FixedPoint::Zero()) Teleport(frame, entity);
}

void RecordMethods<UnitBehavior_TeleportOnDrag>::Teleport(Frame& frame, EntityHandle entity) {
  auto& self = Self();
  auto& store = frame.Entities();
  // The move comes before the reappearance, so the unit does not show up at its old position
  // first.
  if (VeyTransform* transform = store.TryGet<VeyTransform>(entity)) transform->Position = self.DestinationPos;
  EntityExtensions::ReappearEntity(frame, entity);
  // A unit with a Block also has an idle position, which must follow the move or it would stay at
  // the old place. It is flat, so Z is dropped.
  if (Block* block = store.TryGet<Block>(entity)) {
    block->MoveIdlePositionByUser(frame, FixedVector2{self.DestinationPos.X, self.DestinationPos.Y}, false);
  }
  RequireHook(InstalledUnitHooks().SpawnVisualEffectsOnSelf, "UnitHooks::SpawnVisualEffectsOnSelf")(
      frame, self.AppearVisualEffects, entity);
  // Ends the drag, so Update does nothing more until OnDragged starts another.
  self.Dragged = false;
}

}  // namespace sim
