#include "simulation/core/Extensions.h"

#include <fmt/format.h>

#include "platform/lockstep/FixedMath.h"
#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/match/GeneratedRecords.h"

namespace sim {

namespace EntityExtensions {

lockstep::PlayerIndex Owner(lockstep::EntityHandle entity, const Frame& frame) {
  const auto* owner = frame.Entities().TryGet<::sim::Owner>(entity);
  return owner != nullptr ? owner->Player : lockstep::PlayerIndex::None;
}

lockstep::PlayerIndex Player(lockstep::EntityHandle entity, const Frame& frame) { return Owner(entity, frame); }

bool IsOwnedBy(lockstep::EntityHandle entity, const Frame& frame, lockstep::PlayerIndex player) {
  if (!entity.IsValid() || !frame.Entities().Exists(entity)) return false;
  const auto* owner = frame.Entities().TryGet<::sim::Owner>(entity);
  return owner != nullptr && owner->Player == player;
}

bool IsAlive(lockstep::EntityHandle entity, const Frame& frame) {
  const auto* health = frame.Entities().TryGet<Health>(entity);
  return health != nullptr && health->CurrentHealth.Raw > 0;
}

std::uint8_t Level(lockstep::EntityHandle entity, const Frame& frame) {
  const auto* unit = frame.Entities().TryGet<Unit>(entity);
  return unit != nullptr ? unit->Level : std::uint8_t{1};
}

lockstep::FixedVector2 Position(lockstep::EntityHandle entity, const Frame& frame) {
  const auto* transform = frame.Entities().TryGet<VeyTransform>(entity);
  if (transform == nullptr) throw std::out_of_range("the entity has no VeyTransform");
  return {transform->Position.X, transform->Position.Y};
}

lockstep::FixedVector2 IdlePosition(lockstep::EntityHandle entity, const Frame& frame) {
  if (const auto* squad = frame.Entities().TryGet<Squad>(entity)) return squad->IdlePosition;
  if (const auto* block = frame.Entities().TryGet<Block>(entity)) return block->IdlePosition;
  return Position(entity, frame);
}

lockstep::FixedVector3 Direction(lockstep::EntityHandle entity, const Frame& frame) {
  const auto* transform = frame.Entities().TryGet<VeyTransform>(entity);
  if (transform == nullptr) return {lockstep::FixedPoint::OneValue(), {}, {}};
  return transform->Direction;
}

void ChangeEntityMovementSpace(lockstep::EntityHandle entity, Frame& frame, EMovementSpace space) {
  if (auto* unit = frame.Entities().TryGet<Unit>(entity)) unit->MovementSpace = space;
  if (auto* target = frame.Entities().TryGet<Target>(entity)) target->MovementSpace = space;
}

void KillOrDestroy(lockstep::EntityHandle entity, Frame& frame) {
  if (auto* health = frame.Entities().TryGet<Health>(entity)) {
    health->Flags = static_cast<std::uint8_t>(health->Flags & ~1u);
    health->CurrentHealth = lockstep::FixedPoint::Zero();
    frame.Signals().OnDeath(entity, lockstep::EntityHandle::None);
    events::Death(frame.Events(), frame.IsVerified(), frame.Number(), entity);
    return;
  }
  DestroyInstantly(entity, frame);
}

void DestroyInstantly(lockstep::EntityHandle entity, Frame& frame) {
  frame.Signals().OnBeforeEntityDestroyed(entity);
  frame.Entities().DestroyInstantly(entity);
}

}  // namespace EntityExtensions

namespace PlayerRefExtensions {

lockstep::PlayerIndex Opponent(lockstep::PlayerIndex player) {
  return lockstep::PlayerIndex::FromIndex(player == lockstep::PlayerIndex::FromIndex(0) ? 1 : 0);
}

namespace {

::sim::Player* Find(lockstep::PlayerIndex player, Frame& frame, lockstep::EntityHandle* entity) {
  ::sim::Player* found = nullptr;
  frame.Entities().ForEach<::sim::Player>([&](lockstep::EntityHandle e, ::sim::Player& component) {
    if (found == nullptr && component.PlayerRef == player) {
      found = &component;
      if (entity != nullptr) *entity = e;
    }
  });
  if (found == nullptr) throw PlayerNotFoundError(fmt::format("Player {0} doesn't exist.", player.Index()));
  return found;
}

}  // namespace

::sim::Player& Component(lockstep::PlayerIndex player, Frame& frame) { return *Find(player, frame, nullptr); }

lockstep::EntityHandle Entity(lockstep::PlayerIndex player, Frame& frame) {
  lockstep::EntityHandle entity;
  (void)Find(player, frame, &entity);
  return entity;
}

}  // namespace PlayerRefExtensions

namespace FixedPointExtensions {
std::int32_t ToTick(lockstep::FixedPoint seconds, const Frame& frame) {
  return static_cast<std::int32_t>((seconds * static_cast<std::int64_t>(frame.UpdateRate())).RoundToInt());
}
}  // namespace FixedPointExtensions

namespace FixedVector2Extensions {
lockstep::FixedPoint CCPToAngle(lockstep::FixedVector2 v) { return lockstep::Atan2(v.Y, v.X); }
}  // namespace FixedVector2Extensions

namespace TargetingTypesExtensions {
UnitTypeTarget ToUnitTypeTarget(EUnitType unitType) {
  switch (unitType) {
    case EUnitType::Holder: return UnitTypeTarget::Holder;
    case EUnitType::Tower: return UnitTypeTarget::Tower;
    case EUnitType::Unit: return UnitTypeTarget::Unit;
    case EUnitType::UnlockableHolder: return UnitTypeTarget::UnlockableHolder;
    default: break;
  }
  lockstep::Log::Error("Unknown unit type, add it to this method.");
  return static_cast<UnitTypeTarget>(0);
}
}  // namespace TargetingTypesExtensions

}  // namespace sim
