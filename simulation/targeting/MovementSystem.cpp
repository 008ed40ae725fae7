#include "simulation/targeting/MovementSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

using lockstep::FixedPoint;
using lockstep::FixedVector2;

namespace {

// The active match states, tutorial pause excluded.
bool UnitsMayMove(const Gameplay* gameplay) {
  if (gameplay == nullptr) return false;
  switch (gameplay->State) {
    case EGameplayState::Match:
    case EGameplayState::WaveModifierSelection:
    case EGameplayState::WaveCountdown:
    case EGameplayState::None: return true;
    default: return false;
  }
}

}  // namespace

void MovementSystem::Update(Frame& frame) {
  if (!UnitsMayMove(frame.Gameplay())) return;
  frame.Entities().ForEach<Movement>([&](EntityHandle entity, Movement& movement) {
    if (!frame.Entities().Has<Unit>(entity) || !movement.Enabled || movement.IsPaused) return;
    FollowPath* followPath = frame.Entities().TryGet<FollowPath>(entity);
    if (followPath == nullptr || !followPath->IsEnabled()) return;
    FixedPoint dt = frame.DeltaTime();
    const FixedVector2 horizontal = followPath->GetLookingHorizontalDirection(frame);
    const FixedVector2 vertical = followPath->GetLookingVerticalDirection(frame, entity);
    const FixedVector2 facing{horizontal.X + vertical.X, horizontal.Y + vertical.Y};
    while (followPath->ShouldMove()) {
      const FixedVector2 direction = followPath->FollowPathBackwards ? FixedVector2{} : facing;
      if (!movement.Update(frame, entity, followPath->TargetPosition, dt, direction)) break;
      followPath->OnDestinationReached(frame, entity);
      if (!frame.Entities().Has<FollowPath>(entity)) break;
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
