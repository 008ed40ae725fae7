// The two unit behaviours that react to the player's drag of their unit.

#include "simulation/lifecycle/Drag.h"

#include "simulation/combat/TargetEffects.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/lifecycle/EntityPresence.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/combat/UnitEventActions.h"

namespace sim::lifecycle {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

std::int32_t LevelOf(Frame& frame, EntityHandle entity) {
  const Unit* unit = frame.Entities().TryGet<Unit>(entity);
  return unit != nullptr ? unit->Level : 1;
}

// The drop is far enough from the unit (all three coordinates) and the unit is not stunned.
bool StartsDrag(Frame& frame, EntityHandle entity, FixedVector3 destination, FixedPoint threshold) {
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(entity);
  const FixedVector3 position = transform != nullptr ? transform->Position : FixedVector3{};
  return lockstep::DistanceSquared(position, destination) >= threshold * threshold && !Unit::IsStunned(frame, entity);
}

// A unit busy with a behaviour it may not leave holds its drag reaction back.
bool IsHeldByRunningBehaviour(Frame& frame, EntityHandle entity) {
  const Unit* unit = frame.Entities().TryGet<Unit>(entity);
  return unit != nullptr && unit->IsRunningBehavior() && !unit->IsRunningBehaviourCancelable;
}

// Event actions run on the unit, in list order; the list is looked up again after each.
void RunActions(Frame& frame, EntityHandle entity, lockstep::ListPtr<UnitAbilities> ptr) {
  lockstep::FrameList<UnitAbilities> list;
  for (std::int32_t i = 0; frame.Heap().TryResolve(ptr, list) && i < list.Count(); ++i) {
    const UnitAbilities action = list[i];
    UnitEventActions::Run(frame, entity, action);
  }
}

// Visual effects spawned on the unit itself (its Floor point).
void SpawnOnSelf(Frame& frame, lockstep::ListPtr<VisualEffectSettings> effects, EntityHandle unit) {
  VisualEffectUtils::SpawnVisualEffects(frame, effects, {.source = unit, .target = unit});
}

void ReadThreshold(Frame& frame, EntityHandle entity, const IConfiguration& configuration, FixedPoint& threshold) {
  FixedPoint value{};
  if (configuration.TryGetValue("thresholdDistance", LevelOf(frame, entity), value)) threshold = value;
}

}  // namespace

void Configure(Frame& frame, UnitBehavior_TargetEffectOnDrag& drag, EntityHandle entity,
                                                               const IConfiguration& configuration) {
  ReadThreshold(frame, entity, configuration, drag.ThresholdDistance);
  TargetEffectUtils::ConfigureList(frame, drag.TargetEffects, configuration, LevelOf(frame, entity));
}

void OnDragged(Frame& frame, UnitBehavior_TargetEffectOnDrag& drag, EntityHandle entity, FixedVector3 destination) {
  auto& self = drag;
  self.DestinationPos = destination;
  if (StartsDrag(frame, entity, destination, self.ThresholdDistance)) {
    self.RemainingTime = self.DelayTime;
    self.Dragged = true;
    RunActions(frame, entity, self.EventOnStart);
  } else if (self.Dragged) {
    StopRunning(frame, drag, entity);
  }
}

void Update(Frame& frame, UnitBehavior_TargetEffectOnDrag& drag, lockstep::PlayerIndex owner, EntityHandle entity) {
  auto& self = drag;
  if (self.IsDisabled || !self.Dragged || IsHeldByRunningBehaviour(frame, entity)) return;
  self.RemainingTime = self.RemainingTime - frame.DeltaTime();
  if (self.RemainingTime > FixedPoint::Zero()) return;
  // The countdown is not reset: the effects land again on every tick until the drag ends.
  // Aimed at the unit itself (Floor, no offset), with no damage range kind and no source range.
  const TargetPosition atSelf = CreateTargetPosition(frame, entity, EAttachPoint::Floor, FixedVector3{});
  TargetEffectUtils::ApplyEffects(frame, self.TargetEffects, owner, entity, atSelf, EDamageRangeType::None,
                                  FixedPoint::Zero(), ERangeType::FiniteRange);
}

// Only a drag that started ends: a unit arriving somewhere undragged runs no EventOnEnd.
void StopRunning(Frame& frame, UnitBehavior_TargetEffectOnDrag& drag, EntityHandle entity) {
  if (!drag.Dragged) return;
  RunActions(frame, entity, drag.EventOnEnd);
  drag.Dragged = false;
}

void Configure(Frame& frame, UnitBehavior_TeleportOnDrag& drag, EntityHandle entity,
                                                           const IConfiguration& configuration) {
  ReadThreshold(frame, entity, configuration, drag.ThresholdDistance);
}

void OnDragged(Frame& frame, UnitBehavior_TeleportOnDrag& drag, EntityHandle entity, FixedVector3 destination) {
  auto& self = drag;
  self.DestinationPos = destination;
  if (!StartsDrag(frame, entity, destination, self.ThresholdDistance)) return;
  self.RemainingTime = self.DelayTime;
  self.Dragged = true;
  self.Disappeared = false;
}

void Update(Frame& frame, UnitBehavior_TeleportOnDrag& drag, EntityHandle entity) {
  auto& self = drag;
  if (self.IsDisabled || !self.Dragged || IsHeldByRunningBehaviour(frame, entity)) return;
  if (!self.Disappeared) {
    SpawnOnSelf(frame, self.DisappearVisualEffects, entity);
    DisappearEntity(frame, entity, false);
    self.Disappeared = true;
  }
  self.RemainingTime = self.RemainingTime - frame.DeltaTime();
  if (self.RemainingTime <= FixedPoint::Zero()) Teleport(frame, self, entity);
}

void Teleport(Frame& frame, UnitBehavior_TeleportOnDrag& drag, EntityHandle entity) {
  auto& self = drag;
  auto& store = frame.Entities();
  if (VeyTransform* transform = store.TryGet<VeyTransform>(entity)) transform->Position = self.DestinationPos;
  ReappearEntity(frame, entity);
  if (Block* block = store.TryGet<Block>(entity)) {
    block->MoveIdlePositionByUser(frame, FixedVector2{self.DestinationPos.X, self.DestinationPos.Y}, false);
  }
  SpawnOnSelf(frame, self.AppearVisualEffects, entity);
  self.Dragged = false;
}

}  // namespace sim::lifecycle
