/*
 * Answers questions about an entity from the components it carries, and kills or turns it. The
 * readers look their component up on each call and have a fallback for an entity that lacks it.
 */
#include <fmt/format.h>

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/GeneratedRecords.h"

// The entity helpers that read the units' components.
namespace sim::EntityExtensions {

bool IsAlive(lockstep::EntityHandle entity, const Frame& frame) {
  const auto* health = frame.Entities().TryGet<Health>(entity);
  return health != nullptr && health->CurrentHealth.Raw > 0;
}

std::uint8_t Level(lockstep::EntityHandle entity, const Frame& frame) {
  const auto* unit = frame.Entities().TryGet<Unit>(entity);
  return unit != nullptr ? unit->Level : std::uint8_t{1};
}

lockstep::ListPtr<lockstep::EntityHandle> BarrackSoldiers(lockstep::EntityHandle entity, const Frame& frame) {
  const auto* barrack = frame.Entities().TryGet<TowerBarrackFields>(entity);
  return barrack != nullptr ? barrack->Soldiers : lockstep::ListPtr<lockstep::EntityHandle>{};
}

lockstep::FixedVector2 IdlePosition(lockstep::EntityHandle entity, const Frame& frame) {
  // The squad is asked first, so an entity with both components answers with the squad's post.
  if (const auto* squad = frame.Entities().TryGet<Squad>(entity)) return squad->IdlePosition;
  if (const auto* block = frame.Entities().TryGet<Block>(entity)) return block->IdlePosition;
  return Position(entity, frame);
}

void KillOrDestroy(lockstep::EntityHandle entity, Frame& frame) {
  if (auto* health = frame.Entities().TryGet<Health>(entity)) {
    // Clears only bit 0, the InvulnerableBit of Health: flags 3 become 2, and the unit still
    // counts as one that queues damage.
    health->Flags = static_cast<std::uint8_t>(health->Flags & ~1u);
    // Written before the signal, so handlers of OnDeath already see a dead unit. The health
    // pointer is not used after it.
    health->CurrentHealth = lockstep::FixedPoint::Zero();
    frame.Signals().OnDeath(entity, lockstep::EntityHandle::None);
    events::Death(frame.Events(), frame.IsVerified(), frame.Number(), entity);
    return;
  }
  DestroyInstantly(entity, frame);
}

void SetDirection(lockstep::EntityHandle entity, Frame& frame, lockstep::FixedVector3 direction) {
  // The two parts are independent: an entity with only one of the components still gets that one
  // updated.
  if (auto* transform = frame.Entities().TryGet<VeyTransform>(entity)) transform->Direction = direction;
  if (auto* animator = frame.Entities().TryGet<Animator>(entity)) animator->SetDirection(frame, entity, direction);
}

}  // namespace sim::EntityExtensions
