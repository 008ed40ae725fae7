#include <cstddef>
#include <cstring>
#include <type_traits>

#include "platform/lockstep/Log.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/UnitBehaviorReads.h"
#include "simulation/units/UnitHooks.h"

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

// The installed operations of a member other than the ability; null when none are.
const UnitHooks::BehaviorKindOps* KindOps(const UnitBehavior& behavior) {
  const std::int32_t tag = behavior.Field();
  if (tag <= 0 || tag >= UnitHooks::BehaviorKindCount || tag == UnitBehavior::ABILITY) return nullptr;
  return &InstalledUnitHooks().Kinds[tag];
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
  if (const auto* ops = KindOps(Self()); ops != nullptr && ops->Deinitialize != nullptr) {
    ops->Deinitialize(frame, Self());
    return;
  }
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

// The ability's, the spawners' and the special attacks' own operations come from combat through
// the unit hooks (the ability's apart, the others in the per-kind table); the drag reactions' are in Drag.cpp. A member without installed operations does
// only what the dispatch itself defines.
namespace {

const UnitHooks::AbilityOps& AbilityHooks() { return InstalledUnitHooks().Ability; }

// The stored ability, or null for another kind; never changes the tag.
UnitBehavior_Ability* StoredAbility(UnitBehavior& behavior) {
  return behavior.Field() == UnitBehavior::ABILITY ? behavior.Ability() : nullptr;
}

UnitBehavior_TargetEffectOnDrag* StoredTargetEffectOnDrag(UnitBehavior& behavior) {
  return behavior.Field() == UnitBehavior::TARGETEFFECTONDRAG ? behavior.TargetEffectOnDrag() : nullptr;
}

UnitBehavior_TeleportOnDrag* StoredTeleportOnDrag(UnitBehavior& behavior) {
  return behavior.Field() == UnitBehavior::TELEPORTONDRAG ? behavior.TeleportOnDrag() : nullptr;
}

bool IsActiveState(AbilityState state) {
  return state == AbilityState::WaitingForIdleStart || state == AbilityState::Starting ||
         state == AbilityState::Running || state == AbilityState::Ending;
}

}  // namespace

void RecordMethods<UnitBehavior>::Initialize(Frame& frame, lockstep::EntityHandle entity) {
  if (auto* ability = StoredAbility(Self()); ability != nullptr && AbilityHooks().Initialize != nullptr) {
    AbilityHooks().Initialize(frame, entity, *ability);
  } else if (const auto* ops = KindOps(Self()); ops != nullptr && ops->Initialize != nullptr) {
    ops->Initialize(frame, entity, Self());
  }
}

void RecordMethods<UnitBehavior>::Configure(Frame& frame, lockstep::EntityHandle entity,
                                            const IConfiguration& configuration) {
  const std::int32_t tag = Self().Field();
  if (tag < UnitBehavior::SPAWNONDEATH || tag > UnitBehavior::RAYFOLLOW) {
    lockstep::Log::Error("Method not implemented");
    return;
  }
  if (auto* ability = StoredAbility(Self()); ability != nullptr && AbilityHooks().Configure != nullptr) {
    AbilityHooks().Configure(frame, entity, *ability, configuration);
  } else if (const auto* ops = KindOps(Self()); ops != nullptr && ops->Configure != nullptr) {
    ops->Configure(frame, entity, Self(), configuration);
  }
  if (auto* drag = StoredTargetEffectOnDrag(Self())) drag->Configure(frame, entity, configuration);
  if (auto* teleport = StoredTeleportOnDrag(Self())) teleport->Configure(frame, entity, configuration);
}

void RecordMethods<UnitBehavior>::Update(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity) {
  if (auto* ability = StoredAbility(Self()); ability != nullptr && AbilityHooks().Update != nullptr) {
    AbilityHooks().Update(frame, *ability, entity, nullptr);
  } else if (const auto* ops = KindOps(Self()); ops != nullptr && ops->Update != nullptr) {
    ops->Update(frame, Self(), owner, entity);
  }
  if (auto* drag = StoredTargetEffectOnDrag(Self())) drag->Update(frame, owner, entity);
  if (auto* teleport = StoredTeleportOnDrag(Self())) teleport->Update(frame, entity);
}

bool RecordMethods<UnitBehavior>::Run(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                                      std::uint8_t level, std::uint8_t upgradeLevel) {
  if (auto* ability = StoredAbility(Self()); ability != nullptr && AbilityHooks().Run != nullptr) {
    return AbilityHooks().Run(frame, *ability, owner, entity, level, upgradeLevel);
  }
  if (const auto* ops = KindOps(Self()); ops != nullptr && ops->Run != nullptr) {
    return ops->Run(frame, Self(), owner, entity, level, upgradeLevel);
  }
  return false;
}

bool RecordMethods<UnitBehavior>::UpdateAlone(Frame& frame, lockstep::EntityHandle entity, Unit* unit) {
  // The ability's update is all Update does for it; the drag members' need a copy.
  UnitBehavior_Ability* ability = StoredAbility(Self());
  if (ability == nullptr) return false;
  const UnitHooks::AbilityOps& ops = AbilityHooks();
  if (ops.Update != nullptr) ops.Update(frame, *ability, entity, unit);
  return true;
}

bool RecordMethods<UnitBehavior>::TryRunAlone(Frame& frame, lockstep::EntityHandle entity, bool stunned, bool& ran) {
  UnitBehavior_Ability* ability = StoredAbility(Self());
  if (ability == nullptr) return false;
  const UnitHooks::AbilityOps& ops = AbilityHooks();
  return ops.Run != nullptr && ops.DecideRunAlone != nullptr && ops.DecideRunAlone(frame, *ability, entity, stunned, ran);
}

namespace {

// Every operation the ability's run in stages needs.
bool RunsInStages(const UnitHooks::AbilityOps& ops) {
  return ops.Run != nullptr && ops.DecideRunAlone != nullptr && ops.SearchAlone != nullptr && ops.RunFrom != nullptr;
}

}  // namespace

AloneRun RecordMethods<UnitBehavior>::SearchAlone(Frame& frame, lockstep::PlayerIndex owner,
                                                  lockstep::EntityHandle entity, bool& ran) {
  UnitBehavior_Ability* ability = StoredAbility(Self());
  if (ability == nullptr) return AloneRun::Undecided;
  const UnitHooks::AbilityOps& ops = AbilityHooks();
  return RunsInStages(ops) ? ops.SearchAlone(frame, *ability, owner, entity, ran) : AloneRun::Undecided;
}

bool RecordMethods<UnitBehavior>::RunFrom(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                                          std::uint8_t level, std::uint8_t upgradeLevel, AloneRun reached) {
  // With every stage installed, an undecided TryRunAlone means DecideRunAlone has had its say.
  if (UnitBehavior_Ability* ability = StoredAbility(Self()); ability != nullptr && RunsInStages(AbilityHooks())) {
    return AbilityHooks().RunFrom(frame, *ability, owner, entity, level, upgradeLevel, reached);
  }
  return Run(frame, owner, entity, level, upgradeLevel);
}

bool RecordMethods<UnitBehavior>::TryRunNow(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                                            std::uint8_t level, std::uint8_t upgradeLevel) {
  if (Self().Field() == UnitBehavior::ABILITY) return Run(frame, owner, entity, level, upgradeLevel);
  if (const auto* ops = KindOps(Self()); ops != nullptr && ops->TryRunNow != nullptr) {
    return ops->TryRunNow(frame, Self(), owner, entity, level, upgradeLevel);
  }
  return false;
}

void RecordMethods<UnitBehavior>::StopRunning(Frame& frame, lockstep::PlayerIndex owner,
                                              lockstep::EntityHandle entity) {
  if (auto* ability = StoredAbility(Self())) {
    if (AbilityHooks().StopRunning != nullptr) AbilityHooks().StopRunning(frame, *ability, owner, entity);
    return;
  }
  if (auto* drag = StoredTargetEffectOnDrag(Self())) {
    drag->StopRunning(frame, entity);
    return;
  }
  if (const auto* ops = KindOps(Self()); ops != nullptr && ops->StopRunning != nullptr) {
    ops->StopRunning(frame, Self(), entity);
    return;
  }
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

void RecordMethods<UnitBehavior>::OnStunned(Frame& frame, lockstep::PlayerIndex, lockstep::EntityHandle entity) {
  if (const auto* ops = KindOps(Self()); ops != nullptr && ops->OnStunned != nullptr) ops->OnStunned(frame, Self(), entity);
}

void RecordMethods<UnitBehavior>::OnDeath(Frame& frame, lockstep::EntityHandle entity) {
  if (const auto* ops = KindOps(Self()); ops != nullptr && ops->OnDeath != nullptr) ops->OnDeath(frame, Self(), entity);
  if (auto* ability = StoredAbility(Self())) ability->State = AbilityState::Disabled;
  if (Self().Field() == UnitBehavior::STOREPROJECTILES) Self().StoreProjectiles()->State = AbilityState::Disabled;
  if (Self().Field() == UnitBehavior::PROJECTILEWITHRETURN) {
    Self().ProjectileWithReturn()->State = AbilityState::Disabled;
  }
}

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

void RecordMethods<UnitBehavior>::OnPathCompleted(Frame&, lockstep::EntityHandle) {
  if (Self().Field() == UnitBehavior::SPAWNONDEATH) Self().SpawnOnDeath()->CompletedPath = true;
  if (auto* ability = StoredAbility(Self())) ability->State = AbilityState::Disabled;
}

void RecordMethods<UnitBehavior>::OnUpgradeUnit(Frame& frame, lockstep::EntityHandle entity) {
  if (auto* ability = StoredAbility(Self()); ability != nullptr && AbilityHooks().PlayEndAnimation != nullptr) {
    AbilityHooks().PlayEndAnimation(frame, *ability, entity);
  } else if (const auto* ops = KindOps(Self()); ops != nullptr && ops->OnUpgradeUnit != nullptr) {
    ops->OnUpgradeUnit(frame, Self(), entity);
  }
}

void RecordMethods<UnitBehavior>::OnDragEnded(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedVector3 position) {
  if (auto* drag = StoredTargetEffectOnDrag(Self())) drag->OnDragged(frame, entity, position);
  if (auto* teleport = StoredTeleportOnDrag(Self())) teleport->OnDragged(frame, entity, position);
}

void RecordMethods<UnitBehavior>::OnDestinationReached(Frame& frame, lockstep::EntityHandle entity) {
  if (auto* drag = StoredTargetEffectOnDrag(Self())) drag->StopRunning(frame, entity);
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
  return tag >= UnitBehavior::TELEPORTONDRAG && tag <= UnitBehavior::RAYFOLLOW;
}

bool RecordMethods<UnitBehavior>::ShouldPreventMovement(Frame& frame, lockstep::EntityHandle entity) const {
  if (const auto* ability = Self().TryAbility()) {
    return HasFlag(ability->Flags, EAbilityFlags::CantBeCancelled) || !CanBeCanceled(frame, entity);
  }
  return Self().Field() == UnitBehavior::SPAWNENTITYONENEMYPORTAL;
}

bool RecordMethods<UnitBehavior>::CanCastWhileMoving() const {
  if (const auto* ability = Self().TryAbility()) return HasFlag(ability->Flags, EAbilityFlags::CastWhileMoving);
  return Self().Field() == UnitBehavior::SPAWNONDEATH;
}

bool RecordMethods<UnitBehavior>::CanCastWhileInactive() const { return Self().Field() == UnitBehavior::SPAWNONDEATH; }

bool RecordMethods<UnitBehavior>::IsLocked() const {
  if (const auto* ability = Self().TryAbility()) return ability->UnlockableType == AbilityUnlockableType::Unlockable;
  if (const auto* ray = Self().TryRayFollow()) return ray->UnlockableType == AbilityUnlockableType::Unlockable;
  return false;
}

std::size_t RecordMethods<UnitBehavior>::StateBytes() const {
  static_assert(std::is_standard_layout_v<UnitBehavior>);
  std::size_t member = sizeof Self()._storage;
  VisitConst(Self(), [&](const auto& m) { member = sizeof m; });
  return offsetof(UnitBehavior, _storage) + member;
}

bool RecordMethods<UnitBehavior>::HadHighestPriority() const { return Self().Field() == UnitBehavior::SPAWNONDEATH; }

}  // namespace sim
