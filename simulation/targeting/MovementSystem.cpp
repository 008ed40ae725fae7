/*
 * Moves units while the match state allows it, and switches their movement on at spawn and off at
 * death. Update takes each Movement through a series of gates, then hands the unit to the path
 * walk or to MeleeBlocking, depending on its Block. The order of the gates matters: a return to
 * idle by the user is handled before the casting gate, so a behaviour that forbids casting while
 * moving does not hold it up.
 */
#include "simulation/targeting/MovementSystem.h"

#include <cstdint>

#include "simulation/core/Frame.h"
#include "simulation/targeting/MeleeBlocking.h"
#include "simulation/targeting/MovementStep.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/core/Extensions.h"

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
    // None lets units move too; a state not listed here holds them all.
    case EGameplayState::None: return true;
    default: return false;
  }
}

// The unit's running behaviour as stored (valid until the heap next changes), or null when none runs.
const UnitBehavior* RunningBehaviour(Frame& frame, const Unit& unit) {
  if (unit.RunningBehaviourId == 0) return nullptr;
  const std::int32_t index = unit.GetRunningBehavior(frame);
  lockstep::FrameListView<UnitBehavior> behaviours;
  // A negative index, or one past the end of the list, reads as no running behaviour.
  if (index < 0 || !frame.Heap().TryView(unit.Behaviors, behaviours) || index >= behaviours.Count()) return nullptr;
  const UnitBehavior& running = behaviours[index];
  return running.Field() != 0 ? &running : nullptr;
}

}  // namespace

void MovementSystem::Update(Frame& frame) {
  if (!UnitsMayMove(frame)) return;
  auto& store = frame.Entities();
  // What the walk only reads it finds through the read-only store.
  const auto& reads = store;
  store.ForEach<Movement>([&](EntityHandle entity, Movement& movement) {
    const Unit* unit = reads.TryGet<Unit>(entity);
    if (unit == nullptr || !movement.Enabled || movement.IsPaused) return;
    if (const Spawn* spawn = reads.TryGet<Spawn>(entity); spawn != nullptr && !spawn->CanMove()) return;
    // Only read before the heap can change below.
    const UnitBehavior* running = RunningBehaviour(frame, *unit);
    if (running != nullptr && running->ShouldPreventMovement(frame, entity)) return;
    const Block* block = reads.TryGet<Block>(entity);
    if (block != nullptr && !block->IsDisabled && block->IsMovingToIdleByUser()) {
      MeleeBlocking::Move(frame, entity, movement);
      return;
    }
    if (running != nullptr && !running->CanCastWhileMoving()) return;
    // A disabled block is treated like a missing one, so the unit keeps to its path.
    if (block == nullptr || block->IsIdle() || block->IsDisabled) {
      // Nothing above changes the store: the Unit found first is still the entity's.
      MovementStep::WalkPath(frame, entity, movement, *unit, store.TryGet<VeyTransform>(entity));
      return;
    }
    MeleeBlocking::Move(frame, entity, movement);
    // Block is looked up again because the move may have changed it or the store; the earlier
    // pointer is not reused.
    const Block* after = reads.TryGet<Block>(entity);
    if (after != nullptr && (after->IsBlocked() || after->IsBlocking())) {
      // Makes the next walking step begin with the start-walk animation, while OnExit plays the
      // walk's end if a walk is playing.
      movement.ShouldPlayStartWalkAnimation = true;
      movement.OnExit(frame, entity);
    }
  });
}

void MovementSystem::OnSpawn(Frame& frame, EntityHandle entity) {
  // This also resets CurrentTime, so a sine wobble starts from phase zero.
  if (Movement* movement = frame.Entities().TryGet<Movement>(entity)) movement->SetMovementEnabled(true);
}

void MovementSystem::OnDeath(Frame& frame, EntityHandle entity, EntityHandle) {
  Movement* movement = frame.Entities().TryGet<Movement>(entity);
  if (movement == nullptr) return;
  const auto& store = frame.Entities();
  const FollowPath* followPath = store.TryGet<FollowPath>(entity);
  // Returning here leaves both Enabled and CurrentTime as they were.
  if (followPath != nullptr && followPath->HasReachedExit()) return;
  // From now on the Enabled test in Update skips this unit.
  movement->SetMovementEnabled(false);
}

}  // namespace sim
