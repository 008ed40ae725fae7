#include "simulation/targeting/MovementSystem.h"

#include <cstdint>

#include "simulation/core/Frame.h"
#include "simulation/targeting/MeleeBlocking.h"
#include "simulation/targeting/MovementStep.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/core/Hooks.h"

namespace sim {

using lockstep::FixedPoint;
using lockstep::FixedVector2;

namespace {

// The active match states, tutorial pause excluded.
bool UnitsMayMove(Frame& frame) {
  EGameplayState state{};
  if (!TryGetGameplayState(frame, state)) return false;
  switch (state) {
    case EGameplayState::Match:
    case EGameplayState::WaveModifierSelection:
    case EGameplayState::WaveCountdown:
    case EGameplayState::None: return true;
    default: return false;
  }
}

// The unit's running behaviour as stored (valid until the heap next changes), or null when none runs.
const UnitBehavior* RunningBehaviour(Frame& frame, const Unit& unit) {
  if (unit.RunningBehaviourId == 0) return nullptr;
  const std::int32_t index = unit.GetRunningBehavior(frame);
  lockstep::FrameListView<UnitBehavior> behaviours;
  if (index < 0 || !frame.Heap().TryView(unit.Behaviors, behaviours) || index >= behaviours.Count()) return nullptr;
  const UnitBehavior& running = behaviours[index];
  return running.Field() != 0 ? &running : nullptr;
}

// A ranged attacker with targets that stands as its tile's registered occupant keeps its place.
bool HoldsItsPlace(Frame& frame, EntityHandle entity, const Unit& unit, const VeyTransform* transform) {
  if (unit.HasBehavioursDisabled()) return false;
  return Movement::IsHoldingForRangedAttack(frame, entity, unit, transform);
}

// transform is the walker's as it stands before the first step.
void FollowPathStep(Frame& frame, EntityHandle entity, Movement& movement, VeyTransform* transform) {
  auto& store = frame.Entities();
  FollowPath* followPath = store.TryGet<FollowPath>(entity);
  if (followPath == nullptr || !followPath->IsEnabled()) return;
  FixedPoint dt = frame.DeltaTime();
  const FixedVector2 facing = followPath->GetLookingDirection(frame, transform);
  // The transform is handed on while no component has been added or removed since it was found.
  const std::uint64_t layout = store.LayoutStamp();
  while (followPath->ShouldMove()) {
    const FixedVector2 direction = followPath->FollowPathBackwards ? FixedVector2{} : facing;
    VeyTransform* known = store.LayoutStamp() == layout ? transform : nullptr;
    if (!MovementStep::Update(frame, movement, entity, followPath->TargetPosition, dt, direction, known)) break;
    followPath->OnDestinationReached(frame, entity);
    followPath = store.TryGet<FollowPath>(entity);
    if (followPath == nullptr) break;
  }
}

}  // namespace

void MovementSystem::Update(Frame& frame) {
  if (!UnitsMayMove(frame)) return;
  auto& store = frame.Entities();
  store.ForEach<Movement>([&](EntityHandle entity, Movement& movement) {
    Unit* unit = store.TryGet<Unit>(entity);
    if (unit == nullptr || !movement.Enabled || movement.IsPaused) return;
    if (const Spawn* spawn = store.TryGet<Spawn>(entity); spawn != nullptr && !spawn->CanMove()) return;
    // Only read before the heap can change below.
    const UnitBehavior* running = RunningBehaviour(frame, *unit);
    if (running != nullptr && running->ShouldPreventMovement(frame, entity)) return;
    const Block* block = store.TryGet<Block>(entity);
    if (block != nullptr && !block->IsDisabled && block->IsMovingToIdleByUser()) {
      MeleeBlocking::Move(frame, entity, movement);
      return;
    }
    if (running != nullptr && !running->CanCastWhileMoving()) return;
    if (block == nullptr || block->IsIdle() || block->IsDisabled) {
      // Nothing above changes the store: the Unit found first is still the entity's.
      VeyTransform* transform = store.TryGet<VeyTransform>(entity);
      if (HoldsItsPlace(frame, entity, *unit, transform)) return;
      FollowPathStep(frame, entity, movement, transform);
      return;
    }
    MeleeBlocking::Move(frame, entity, movement);
    const Block* after = store.TryGet<Block>(entity);
    if (after != nullptr && (after->IsBlocked() || after->IsBlocking())) {
      movement.ShouldPlayStartWalkAnimation = true;
      movement.OnExit(frame, entity);
    }
  });
}

void MovementSystem::OnSpawn(Frame& frame, EntityHandle entity) {
  if (Movement* movement = frame.Entities().TryGet<Movement>(entity)) movement->SetMovementEnabled(true);
}

void MovementSystem::OnDeath(Frame& frame, EntityHandle entity, EntityHandle) {
  Movement* movement = frame.Entities().TryGet<Movement>(entity);
  if (movement == nullptr) return;
  const FollowPath* followPath = frame.Entities().TryGet<FollowPath>(entity);
  if (followPath != nullptr && followPath->HasReachedExit()) return;
  movement->SetMovementEnabled(false);
}

}  // namespace sim
