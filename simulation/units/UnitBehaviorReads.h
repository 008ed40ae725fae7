#pragma once

#include <cstdint>
#include <span>

#include "platform/lockstep/EntityHandle.h"
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

// UnitBehavior::IsPassive, inline for the scheduling passes of every tick: an ability or a
// following ray without an animation.
[[nodiscard]] inline bool IsPassiveBehaviour(const UnitBehavior& behavior) {
  if (const auto* ability = behavior.TryAbility()) return ability->Animation == AnimationType::None;
  if (const auto* ray = behavior.TryRayFollow()) return ray->Animation == AnimationType::None;
  return false;
}

// The stored behaviours of a unit, in list order: empty when it has no list. The entries stay
// where they are until the list grows or is freed. Throws as ResolveList for an unknown handle.
[[gnu::always_inline]] inline std::span<UnitBehavior> StoredBehaviours(Frame& frame, const Unit& unit) {
  if (unit.Behaviors.IsNone()) return {};
  const std::span<UnitBehavior> list = frame.Heap().ResolveElements(unit.Behaviors);
  return list.empty() ? std::span<UnitBehavior>{} : list;
}

// Unit::IsStunned from the entity's Unit already found (null when it has none): its own stun, then
// its parents' up a bounded chain, so a malformed cycle cannot hang the tick.
[[gnu::always_inline]] inline bool StunnedFrom(Frame& frame, lockstep::EntityHandle entity, const Unit* unit) {
  const auto& store = frame.Entities();
  for (std::int32_t depth = 0; depth < 64; ++depth) {
    if (depth > 0) unit = store.TryGet<Unit>(entity);
    if (unit == nullptr) return false;
    if (unit->StunCount != 0) return true;
    const Parent* link = store.TryGet<Parent>(entity);
    if (link == nullptr || !link->ParentEntity.IsValid() || !store.Exists(link->ParentEntity)) return false;
    entity = link->ParentEntity;
  }
  return false;
}

// Calls f with the stored member; returns false (and calls nothing) for an unknown tag.
template <typename B, typename F>
bool VisitStoredMember(B& behavior, F&& f) {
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
bool VisitStoredMemberConst(const UnitBehavior& b, F&& f) {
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

}  // namespace sim
