// A unit's death animation or destruction, and what its children do when it dies.

#include "simulation/combat/UnitDeath.h"

#include "simulation/combat/GeneratedRecords.h"
#include "simulation/combat/ModifiersSystem.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/units/EntityExtensions.h"

namespace sim::combat {

namespace {

// Destruction is deferred to the end of the tick, so callers walking components keep valid slots.
void DestroyWithSignal(Frame& frame, lockstep::EntityHandle entity) {
  frame.Signals().OnBeforeEntityDestroyed(entity);
  frame.Entities().Destroy(entity);
}

// A looped effect on a dying parent: its lifetime ends now, or its exit plays, or a particle
// detaches and fades out on its own, or it ends at once.
void EndLoopedEffect(Frame& frame, lockstep::EntityHandle child, lockstep::FixedPoint fadeOut) {
  auto& store = frame.Entities();
  if (TimeToLive* ttl = store.TryGet<TimeToLive>(child)) {
    ttl->ElapsedTime = ttl->TargetTime;
    return;
  }
  if (const Animator* animator = store.TryGet<Animator>(child)) {
    if (animator->HasAnimation(frame, ANIMATION_NAME_ENUM::END1)) {
      VisualEffectUtils::PlayExit(frame, child);
    }
    return;
  }
  if (store.Has<Particle>(child)) {
    store.AddOrGet<TimeToLive>(child).Initialize(fadeOut, lockstep::FixedPoint::Zero(), true);
    if (Particle* still = store.TryGet<Particle>(child)) still->IsDisabled = true;
    if (store.Has<Parent>(child)) store.Remove<Parent>(child);
    return;
  }
  EntityExtensions::KillOrDestroy(child, frame);
}

}  // namespace

void PlayDeathAnimationOrDestroy(Frame& frame, lockstep::EntityHandle entity) {
  auto& store = frame.Entities();
  // An escaped creep leaves the board at once: it is not played dying.
  if (const FollowPath* path = store.TryGet<FollowPath>(entity); path != nullptr && path->HasReachedExit()) {
    DestroyWithSignal(frame, entity);
    return;
  }
  Animator* animator = store.TryGet<Animator>(entity);
  if (animator == nullptr || animator->IsDisabled ||
      (!animator->HasAnimation(frame, ANIMATION_NAME_ENUM::DEATH) &&
       !animator->HasAnimation(frame, ANIMATION_NAME_ENUM::DEATH2))) {
    OnDeathAnimationCompleted(frame, entity);
    return;
  }
  if (!animator->IsPlaying(frame, ANIMATION_NAME_ENUM::DEATH) &&
      !animator->IsPlaying(frame, ANIMATION_NAME_ENUM::DEATH2)) {
    if (Unit* unit = store.TryGet<Unit>(entity)) unit->State = UnitState::Dying;
    animator->PlayAnimation(frame, animator->GetCurrentDeathAnimation(), 0);
    if (Children* children = store.TryGet<Children>(entity)) OnParentDeath(frame, *children);
    return;
  }
  if (animator->IsAnimationCompleted()) DestroyWithSignal(frame, entity);
}

void OnParentDeath(Frame& frame, Children& children) {
  if (children.List.IsNone()) return;
  auto list = frame.Heap().ResolveList(children.List);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const lockstep::EntityHandle child = list[i];
    if (frame.Entities().Has<Unit>(child)) PlayDeathAnimationOrDestroy(frame, child);
    lockstep::FixedPoint fadeOut;
    if (UnitCombat::LoopedVisualEffectFadeOut(frame, child, fadeOut)) {
      EndLoopedEffect(frame, child, fadeOut);
    }
    // Ending a child may take it, and others, out of the list.
    if (!frame.Heap().TryResolve(children.List, list)) return;
  }
}

void OnDeathAnimationCompleted(Frame& frame, lockstep::EntityHandle entity) {
  auto& store = frame.Entities();
  const Respawn* respawn = store.TryGet<Respawn>(entity);
  if (respawn == nullptr || respawn->IsDisabled) {
    frame.Signals().OnBeforeEntityDestroyed(entity);
    if (Children* children = store.TryGet<Children>(entity)) OnParentDeath(frame, *children);
    store.Destroy(entity);
    return;
  }
  if (Unit* unit = store.TryGet<Unit>(entity)) unit->State = UnitState::Respawning;
  store.Get<Respawn>(entity).StartCountdown();
}

}  // namespace sim::combat
