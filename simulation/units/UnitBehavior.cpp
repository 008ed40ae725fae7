// A unit behaviour's reads and plain state changes; the dispatch of its members' own operations is
// the life cycle's (simulation/lifecycle/BehaviourDispatch.h).

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/lockstep/Log.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/UnitBehaviorReads.h"

namespace sim {

namespace {

void LogUnknown(std::int32_t tag) { lockstep::Log::Error("UnitBehaviour type not found {0}", tag); }

// The stored ability, or null for another kind; never changes the tag.
UnitBehavior_Ability* StoredAbility(UnitBehavior& behavior) {
  // The tag is tested before Ability() is called because the mutable accessor can turn the record
  // into an ability, which FromAbility relies on.
  return behavior.Field() == UnitBehavior::ABILITY ? behavior.Ability() : nullptr;
}

// The states in which an ability is under way. Idle and Disabled fall outside, so CanBeCanceled
// refuses them.
bool IsActiveState(AbilityState state) {
  return state == AbilityState::WaitingForIdleStart || state == AbilityState::Starting ||
         state == AbilityState::Running || state == AbilityState::Ending;
}

}  // namespace

UnitBehavior RecordMethods<UnitBehavior>::FromAbility(const UnitBehavior_Ability& ability) {
  UnitBehavior behavior;
  // Clears the whole union first, so bytes beyond the ability hold zeros rather than leftovers.
  std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
  *behavior.Ability() = ability;
  return behavior;
}

// Each kind stores its own Id, so the read goes through the visitor, and the preset 0 is what an
// unknown tag returns after logging.
std::uint8_t RecordMethods<UnitBehavior>::Id() const {
  std::uint8_t id = 0;
  if (!VisitStoredMemberConst(Self(), [&](const auto& m) { id = m.Id; })) LogUnknown(Self().Field());
  return id;
}

void RecordMethods<UnitBehavior>::SetId(std::uint8_t id) {
  if (!VisitStoredMember(Self(), [&](auto& m) { m.Id = id; })) LogUnknown(Self().Field());
}

std::uint8_t RecordMethods<UnitBehavior>::Priority() const {
  std::uint8_t priority = 0;
  if (!VisitStoredMemberConst(Self(), [&](const auto& m) { priority = m.Priority; })) LogUnknown(Self().Field());
  return priority;
}

bool RecordMethods<UnitBehavior>::OverridePriority() const {
  bool value = false;
  if (!VisitStoredMemberConst(Self(), [&](const auto& m) { value = m.OverridePriority; })) LogUnknown(Self().Field());
  return value;
}

// With Id 3 and Priority 1 the result is 1 when the override is set and 3 when it is not, so ids
// double as the default order.
std::uint8_t RecordMethods<UnitBehavior>::GetPriority() const { return OverridePriority() ? Priority() : Id(); }

Utf8String16 RecordMethods<UnitBehavior>::Name() const {
  Utf8String16 name{};
  VisitStoredMemberConst(Self(), [&](const auto& m) {
    // The outer check drops kinds without a Name and the inner one those whose Name has another
    // type; both must be resolved at compile time, since the visitor is instantiated for every
    // kind. Unlike Id, an unknown tag is not logged here.
    if constexpr (requires { m.Name; }) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(m.Name)>, Utf8String16>) name = m.Name;
    }
  });
  return name;
}

// A record holds one kind, so at most one of these branches applies. A death spawner comes back
// disabled and with its path mark cleared, while the kinds with a State return to Idle, including
// an ability that OnPathCompleted or Disable had turned off.
void RecordMethods<UnitBehavior>::OnRespawn(Frame&, lockstep::EntityHandle) {
  if (auto* spawner = Self().Field() == UnitBehavior::SPAWNONDEATH ? Self().SpawnOnDeath() : nullptr) {
    spawner->IsDisabled = true;
    spawner->IsActive = false;
    spawner->CompletedPath = false;
  }
  if (auto* ability = StoredAbility(Self())) ability->State = AbilityState::Idle;
  if (Self().Field() == UnitBehavior::STOREPROJECTILES) Self().StoreProjectiles()->State = AbilityState::Idle;
  if (Self().Field() == UnitBehavior::PROJECTILEWITHRETURN) Self().ProjectileWithReturn()->State = AbilityState::Idle;
}

// A death spawner only remembers that the path was finished; an ability is switched off and stays
// so until something such as OnRespawn resets its State.
void RecordMethods<UnitBehavior>::OnPathCompleted(Frame&, lockstep::EntityHandle) {
  if (Self().Field() == UnitBehavior::SPAWNONDEATH) Self().SpawnOnDeath()->CompletedPath = true;
  if (auto* ability = StoredAbility(Self())) ability->State = AbilityState::Disabled;
}

void RecordMethods<UnitBehavior>::Disable(Frame&, lockstep::EntityHandle) {
  // An ability is switched off through its State, which the other methods read, and returns before
  // the generic step below. Other kinds are disabled by their IsDisabled field, and those without
  // one are left unchanged.
  if (Self().Field() == UnitBehavior::ABILITY) {
    Self().Ability()->State = AbilityState::Disabled;
    return;
  }
  VisitStoredMember(Self(), [](auto& m) {
    if constexpr (requires { m.IsDisabled; }) m.IsDisabled = true;
  });
}

// A Running ability with PerformCount 0 cannot be cancelled yet; with 1 it can, if the path and
// flag checks also pass.
bool RecordMethods<UnitBehavior>::CanBeCanceled(Frame& frame, lockstep::EntityHandle entity) const {
  const auto* ability = Self().TryAbility();
  if (ability == nullptr) return false;
  // Following a path is targeting's: only whether the entity does is asked, by kind id.
  return IsActiveState(ability->State) && ability->PerformCount > 0 &&
         !frame.Entities().HasComponent(ComponentIds::FollowPath, entity) && !HasFlag(ability->Flags, EAbilityFlags::CantBeCancelled);
}

bool RecordMethods<UnitBehavior>::IsPassive() const { return IsPassiveBehaviour(Self()); }

bool RecordMethods<UnitBehavior>::ShouldIgnoreStun() const {
  const std::int32_t tag = Self().Field();
  // A range test, so it depends on the numeric order of the tags: a kind inserted between these
  // two bounds would ignore stuns as well.
  return tag >= UnitBehavior::TELEPORTONDRAG && tag <= UnitBehavior::RAYFOLLOW;
}

bool RecordMethods<UnitBehavior>::ShouldPreventMovement(Frame& frame, lockstep::EntityHandle entity) const {
  if (const auto* ability = Self().TryAbility()) {
    // An ability holds the unit in place unless it can be cancelled right now. CanBeCanceled is
    // false for an ability that is not under way, so an Idle one also yields true here.
    return HasFlag(ability->Flags, EAbilityFlags::CantBeCancelled) || !CanBeCanceled(frame, entity);
  }
  return Self().Field() == UnitBehavior::SPAWNENTITYONENEMYPORTAL;
}

bool RecordMethods<UnitBehavior>::CanCastWhileMoving() const {
  if (const auto* ability = Self().TryAbility()) return HasFlag(ability->Flags, EAbilityFlags::CastWhileMoving);
  return Self().Field() == UnitBehavior::SPAWNONDEATH;
}

bool RecordMethods<UnitBehavior>::CanCastWhileInactive() const { return Self().Field() == UnitBehavior::SPAWNONDEATH; }

// Only abilities and following rays are asked for an unlock type; other kinds are never locked.
bool RecordMethods<UnitBehavior>::IsLocked() const {
  if (const auto* ability = Self().TryAbility()) return ability->UnlockableType == AbilityUnlockableType::Unlockable;
  if (const auto* ray = Self().TryRayFollow()) return ray->UnlockableType == AbilityUnlockableType::Unlockable;
  return false;
}

std::size_t RecordMethods<UnitBehavior>::StateBytes() const {
  // offsetof below is only guaranteed for standard-layout types, so a change that breaks the
  // layout stops the build.
  static_assert(std::is_standard_layout_v<UnitBehavior>);
  // Starts at the full union size, which stands if no member is visited. If the storage began at
  // offset 8 and the member took 40 bytes, the result would be 48.
  std::size_t member = sizeof Self()._storage;
  VisitStoredMemberConst(Self(), [&](const auto& m) { member = sizeof m; });
  return offsetof(UnitBehavior, _storage) + member;
}

bool RecordMethods<UnitBehavior>::HadHighestPriority() const { return Self().Field() == UnitBehavior::SPAWNONDEATH; }

}  // namespace sim
