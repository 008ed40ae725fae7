/*
 * Answers the rules' questions about entities and players by looking up components in the frame
 * passed in, and converts times, vectors and unit types. A missing component means something
 * different to each look-up: no owner, a default direction, a false result or an exception.
 * DestroyInstantly is the one function here that changes the frame.
 */
#include "simulation/core/Extensions.h"

#include <fmt/format.h>

#include "platform/lockstep/FixedMath.h"
#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"

namespace sim {

namespace EntityExtensions {

lockstep::PlayerIndex Owner(lockstep::EntityHandle entity, const Frame& frame) {
  // Qualified because a plain `Owner` in this namespace names the function, not the component.
  const auto* owner = frame.Entities().TryGet<::sim::Owner>(entity);
  return owner != nullptr ? owner->Player : lockstep::PlayerIndex::None;
}

lockstep::PlayerIndex Player(lockstep::EntityHandle entity, const Frame& frame) { return Owner(entity, frame); }

// Without an `Owner` this is false even for PlayerIndex::None, where comparing the result of
// Owner() would give true.
bool IsOwnedBy(lockstep::EntityHandle entity, const Frame& frame, lockstep::PlayerIndex player) {
  if (!entity.IsValid() || !frame.Entities().Exists(entity)) return false;
  const auto* owner = frame.Entities().TryGet<::sim::Owner>(entity);
  return owner != nullptr && owner->Player == player;
}

lockstep::FixedVector2 Position(lockstep::EntityHandle entity, const Frame& frame) {
  const auto* transform = frame.Entities().TryGet<VeyTransform>(entity);
  if (transform == nullptr) throw std::out_of_range("the entity has no VeyTransform");
  return {transform->Position.X, transform->Position.Y};
}

lockstep::FixedVector3 Direction(lockstep::EntityHandle entity, const Frame& frame) {
  const auto* transform = frame.Entities().TryGet<VeyTransform>(entity);
  if (transform == nullptr) return {lockstep::FixedPoint::OneValue(), {}, {}};
  return transform->Direction;
}

void DestroyInstantly(lockstep::EntityHandle entity, Frame& frame) {
  // Raised first, while handlers can still read the entity's components.
  frame.Signals().OnBeforeEntityDestroyed(entity);
  frame.Entities().DestroyInstantly(entity);
}

}  // namespace EntityExtensions

namespace PlayerRefExtensions {

lockstep::PlayerIndex Opponent(lockstep::PlayerIndex player) {
  return lockstep::PlayerIndex::FromIndex(player == lockstep::PlayerIndex::FromIndex(0) ? 1 : 0);
}

void ThrowPlayerNotFound(lockstep::PlayerIndex player) {
  throw PlayerNotFoundError(fmt::format("Player {0} doesn't exist.", player.Index()));
}

// The reference points into the entity store, so don't keep it while components are added or
// removed.
const PlayerFields& Fields(lockstep::PlayerIndex player, const Frame& frame) {
  const PlayerFields* found = nullptr;
  frame.Entities().ForEach<PlayerFields>([&](lockstep::EntityHandle, const PlayerFields& component) {
    // ForEach goes on after a match; without the null test the last match would win, not the
    // first.
    if (found == nullptr && component.PlayerRef == player) found = &component;
  });
  if (found == nullptr) ThrowPlayerNotFound(player);
  return *found;
}

}  // namespace PlayerRefExtensions

bool TryGetGameplayState(const Frame& frame, EGameplayState& state) {
  const GameplayFields* gameplay = frame.Entities().TryGetSingleton<GameplayFields>();
  if (gameplay == nullptr) return false;
  state = gameplay->State;
  return true;
}

namespace FixedPointExtensions {
std::int32_t ToTick(lockstep::FixedPoint seconds, const Frame& frame) {
  // Rounding matters because decimals are stored inexactly: TowersBuildTime (raw 78643) at 60
  // ticks a second is 71.9998, which gives 72 where truncation would give 71.
  return static_cast<std::int32_t>((seconds * static_cast<std::int64_t>(frame.UpdateRate())).RoundToInt());
}
}  // namespace FixedPointExtensions

namespace FixedVector2Extensions {
lockstep::FixedPoint CCPToAngle(lockstep::FixedVector2 v) { return lockstep::Atan2(v.Y, v.X); }
}  // namespace FixedVector2Extensions

namespace TargetingTypesExtensions {
// A new EUnitType needs its own case: until then it maps to 0, which HasUnitTypeFlag finds in
// every mask.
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
