#include <cstring>
#include <type_traits>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

namespace {

// Calls f with the stored member; returns false (and calls nothing) for an unknown tag.
template <typename B, typename F>
bool VisitMember(B& behavior, F&& f) {
  switch (behavior.Field()) {
    case UnitBehavior::SPAWNONDEATH: f(*behavior.SpawnOnDeath()); return true;
    case UnitBehavior::ABILITY: f(*behavior.Ability()); return true;
    case UnitBehavior::SPAWNENTITYONENEMYPORTAL: f(*behavior.SpawnEntityOnEnemyPortal()); return true;
    case UnitBehavior::STOREPROJECTILES: f(*behavior.StoreProjectiles()); return true;
    case UnitBehavior::TELEPORTONDRAG: f(*behavior.TeleportOnDrag()); return true;
    case UnitBehavior::TARGETEFFECTONDRAG: f(*behavior.TargetEffectOnDrag()); return true;
    case UnitBehavior::PROJECTILEWITHRETURN: f(*behavior.ProjectileWithReturn()); return true;
    case UnitBehavior::RAYFOLLOW: f(*behavior.RayFollow()); return true;
    default: return false;
  }
}

template <typename F>
bool VisitConst(const UnitBehavior& b, F&& f) {
  switch (b.Field()) {
    case UnitBehavior::SPAWNONDEATH: f(*b.TrySpawnOnDeath()); return true;
    case UnitBehavior::ABILITY: f(*b.TryAbility()); return true;
    case UnitBehavior::SPAWNENTITYONENEMYPORTAL: f(*b.TrySpawnEntityOnEnemyPortal()); return true;
    case UnitBehavior::STOREPROJECTILES: f(*b.TryStoreProjectiles()); return true;
    case UnitBehavior::TELEPORTONDRAG: f(*b.TryTeleportOnDrag()); return true;
    case UnitBehavior::TARGETEFFECTONDRAG: f(*b.TryTargetEffectOnDrag()); return true;
    case UnitBehavior::PROJECTILEWITHRETURN: f(*b.TryProjectileWithReturn()); return true;
    case UnitBehavior::RAYFOLLOW: f(*b.TryRayFollow()); return true;
    default: return false;
  }
}

void LogUnknown(std::int32_t tag) { lockstep::Log::Error("UnitBehaviour type not found {0}", tag); }

}  // namespace

UnitBehavior RecordMethods<UnitBehavior>::FromAbility(const UnitBehavior_Ability& ability) {
  UnitBehavior behavior;
  std::memset(static_cast<void*>(&behavior), 0, sizeof behavior);
  *behavior.Ability() = ability;
  return behavior;
}

void RecordMethods<UnitBehavior>::Deinitialize(Frame& frame) {
  VisitMember(Self(), [&](auto& m) {
    if constexpr (requires { m.ClearPointers(frame.Heap()); }) m.ClearPointers(frame.Heap());
  });
}

std::uint8_t RecordMethods<UnitBehavior>::Id() const {
  std::uint8_t id = 0;
  if (!VisitConst(Self(), [&](const auto& m) { id = m.Id; })) LogUnknown(Self().Field());
  return id;
}

void RecordMethods<UnitBehavior>::SetId(std::uint8_t id) {
  if (!VisitMember(Self(), [&](auto& m) { m.Id = id; })) LogUnknown(Self().Field());
}

std::uint8_t RecordMethods<UnitBehavior>::Priority() const {
  std::uint8_t priority = 0;
  if (!VisitConst(Self(), [&](const auto& m) { priority = m.Priority; })) LogUnknown(Self().Field());
  return priority;
}

bool RecordMethods<UnitBehavior>::OverridePriority() const {
  bool value = false;
  if (!VisitConst(Self(), [&](const auto& m) { value = m.OverridePriority; })) LogUnknown(Self().Field());
  return value;
}

std::uint8_t RecordMethods<UnitBehavior>::GetPriority() const { return OverridePriority() ? Priority() : Id(); }

Utf8String16 RecordMethods<UnitBehavior>::Name() const {
  Utf8String16 name{};
  VisitConst(Self(), [&](const auto& m) {
    if constexpr (requires { m.Name; }) {
      if constexpr (std::is_same_v<std::remove_cvref_t<decltype(m.Name)>, Utf8String16>) name = m.Name;
    }
  });
  return name;
}

// The members' own Run, TryRunNow, StopRunning, OnDeath and OnRespawn belong to their behaviour
// code; what the dispatch itself defines is done here.
bool RecordMethods<UnitBehavior>::Run(Frame&, lockstep::PlayerIndex, lockstep::EntityHandle, std::uint8_t,
                                      std::uint8_t) {
  return false;
}

bool RecordMethods<UnitBehavior>::TryRunNow(Frame&, lockstep::PlayerIndex, lockstep::EntityHandle, std::uint8_t,
                                            std::uint8_t) {
  return false;
}

void RecordMethods<UnitBehavior>::StopRunning(Frame&, lockstep::PlayerIndex, lockstep::EntityHandle) {
  if (Self().Field() != UnitBehavior::STOREPROJECTILES) return;
  auto& member = *Self().StoreProjectiles();
  if (member.State == AbilityState::Starting || member.State == AbilityState::Running ||
      member.State == AbilityState::Ending) {
    member.State = AbilityState::Idle;
  }
  member.PerformCount = 0;
  member.CurrentTargetIndex = 0;
  member.TargetedPosition = false;
}

void RecordMethods<UnitBehavior>::OnDeath(Frame&, lockstep::EntityHandle) {
  if (Self().Field() == UnitBehavior::STOREPROJECTILES) Self().StoreProjectiles()->State = AbilityState::Disabled;
  if (Self().Field() == UnitBehavior::PROJECTILEWITHRETURN) {
    Self().ProjectileWithReturn()->State = AbilityState::Disabled;
  }
}

void RecordMethods<UnitBehavior>::OnRespawn(Frame&, lockstep::EntityHandle) {
  if (Self().Field() == UnitBehavior::STOREPROJECTILES) Self().StoreProjectiles()->State = AbilityState::Idle;
  if (Self().Field() == UnitBehavior::PROJECTILEWITHRETURN) Self().ProjectileWithReturn()->State = AbilityState::Idle;
}

void RecordMethods<UnitBehavior>::Disable(Frame&, lockstep::EntityHandle) {
  if (Self().Field() == UnitBehavior::ABILITY) {
    Self().Ability()->State = AbilityState::Disabled;
    return;
  }
  VisitMember(Self(), [](auto& m) {
    if constexpr (requires { m.IsDisabled; }) m.IsDisabled = true;
  });
}

bool RecordMethods<UnitBehavior>::CanBeCanceled() const { return false; }

bool RecordMethods<UnitBehavior>::IsPassive() const {
  if (const auto* ray = Self().TryRayFollow()) return ray->Animation == AnimationType::None;
  return false;
}

bool RecordMethods<UnitBehavior>::ShouldIgnoreStun() const {
  const std::int32_t tag = Self().Field();
  return tag >= UnitBehavior::TELEPORTONDRAG && tag <= UnitBehavior::RAYFOLLOW;
}

bool RecordMethods<UnitBehavior>::ShouldPreventMovement() const {
  return Self().Field() == UnitBehavior::SPAWNENTITYONENEMYPORTAL;
}

bool RecordMethods<UnitBehavior>::CanCastWhileMoving() const {
  return Self().Field() == UnitBehavior::SPAWNONDEATH;
}

bool RecordMethods<UnitBehavior>::CanCastWhileInactive() const { return Self().Field() == UnitBehavior::SPAWNONDEATH; }

bool RecordMethods<UnitBehavior>::IsLocked() const {
  if (const auto* ray = Self().TryRayFollow()) return ray->UnlockableType == AbilityUnlockableType::Unlockable;
  return false;
}

bool RecordMethods<UnitBehavior>::HadHighestPriority() const { return Self().Field() == UnitBehavior::SPAWNONDEATH; }

}  // namespace sim
