/*
 * Drives a unit from the start of its spawning phase to its first idle state. Initialize stores
 * the settings and Restart picks the state, after which Update advances it once a tick until Stop
 * ends the phase. A unit with a live authority first waits in SpawnRequested until that
 * authority's ability performs; it is then placed, made targetable and selectable, and goes on to
 * the bar, the animation or Done. Initialize clears SpawnAuthority, so an authority must be set
 * after it and followed by a Restart.
 */
#include "simulation/lifecycle/Spawn.h"

#include <utility>

#include "simulation/core/Frame.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/targeting/PathQueries.h"

namespace sim::lifecycle {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

namespace {

// Built once, on the first call, and shared by the request and by the check for its answer, so
// that both look for the same ability name.
const Utf8String16& EnableSpawnName() {
  static const Utf8String16 name = Utf8String16::FromString(RecordMethods<Spawn>::EnableSpawnAbility);
  return name;
}

bool HasSpawningAnimation(const Frame& frame, const Animator* animator) {
  return animator != nullptr && animator->HasAnimation(frame, ANIMATION_NAME_ENUM::SPAWNING);
}

void SetChildrenAlpha(Frame& frame, EntityHandle entity, FixedPoint alpha) {
  if (Children* children = frame.Entities().TryGet<Children>(entity)) children->SetAlpha(frame, alpha);
}

// The authority's running behaviour when it is the enable_spawn ability; false otherwise.
bool TryGetRunningEnableSpawn(Frame& frame, EntityHandle authority, UnitBehavior_Ability& ability) {
  // Fails on a missing unit, no running behaviour, a list that does not resolve or an index past
  // its end.
  const Unit* unit = frame.Entities().TryGet<Unit>(authority);
  if (unit == nullptr) return false;
  const std::int32_t running = unit->GetRunningBehavior(frame);
  lockstep::FrameList<UnitBehavior> behaviours;
  if (running < 0 || !frame.Heap().TryResolve(unit->Behaviors, behaviours) || running >= behaviours.Count()) return false;
  const UnitBehavior behaviour = behaviours[running];
  const UnitBehavior_Ability* found = behaviour.TryAbility();
  // A running behaviour that is not an ability, or an ability of another name, does not count as
  // an answer to the request.
  if (found == nullptr || !found->Name.Equals(EnableSpawnName())) return false;
  // Handed out as a copy, so the caller keeps no pointer into the heap's list.
  ability = *found;
  return true;
}

void EnableTarget(Frame& frame, EntityHandle entity) {
  if (Target* target = frame.Entities().TryGet<Target>(entity)) target->Enable();
}

FixedVector2 ClosestPathPosition(Frame& frame, FixedVector2 position, FixedPoint offset) {
  return PathQueries::GetClosestPathPositionWithOffset(frame, position, offset, true);
}

// The ability performed during this tick's run.
bool IsPerforming(const UnitBehavior_Ability& ability) { return ability.PreviousPerformCount < ability.PerformCount; }

// Where a unit released by its authority appears.
void PlaceReleasedUnit(Frame& frame, EntityHandle entity, EntityHandle authority, const UnitBehavior_Ability& ability) {
  // Tries three places in order: the path near the ability's first target, the blocker's idle
  // position when the barrack asks for it, and last the authority's own position.
  auto& store = frame.Entities();
  VeyTransform* transform = store.TryGet<VeyTransform>(entity);
  Block* block = store.TryGet<Block>(entity);
  lockstep::FrameList<TargetPosition> targets;
  if (ability.TargetType == EAbilityTargetType::Ranged && block != nullptr &&
      frame.Heap().TryResolve(ability.Targets, targets) && targets.Count() > 0) {
    const FixedVector3 aim = targets[0].LastKnownPosition;
    // The blocker's Range is the offset for the path search. The result becomes both the unit's
    // position and its IdlePosition, so the unit does not start away from its post.
    const FixedVector2 p = ClosestPathPosition(frame, FixedVector2{aim.X, aim.Y}, block->Range);
    if (transform != nullptr) transform->Position = FixedVector3{p.X, p.Y, FixedPoint::Zero()};
    block->IdlePosition = p;
    return;
  }
  if (transform == nullptr) return;
  const TowerBarrackFields* barrack = std::as_const(store).TryGet<TowerBarrackFields>(authority);
  if (block != nullptr && barrack != nullptr && barrack->ShouldSpawnAtIdlePosition) {
    transform->Position = FixedVector3{block->IdlePosition.X, block->IdlePosition.Y, FixedPoint::Zero()};
    return;
  }
  // With no transform on the authority the unit stays where it is.
  if (const VeyTransform* source = store.TryGet<VeyTransform>(authority)) transform->Position = source->Position;
}


}  // namespace

void Initialize(Frame& frame, Spawn& spawn, EntityHandle entity, FixedPoint duration, SpawnPhaseOptions options) {
  Spawn& self = spawn;
  self.TotalTime = duration;
  self.ShowProgressBar = options.showProgressBar;
  self.HideChildren = options.hideChildren;
  self.PlayAnimationOnce = options.playStartAnimation;
  self.IgnoreSpawnAnimation = options.ignoreSpawnAnimation;
  self.SpawnAuthority = EntityHandle::None;
  // A disabled phase only keeps its settings. A later Restart starts it, since Restart clears
  // IsDisabled itself.
  if (!self.IsDisabled) Restart(frame, self, entity);
}

void Restart(Frame& frame, Spawn& spawn, EntityHandle entity) {
  Spawn& self = spawn;
  auto& store = frame.Entities();
  // A live authority wins over the progress bar; the bar then gets its turn when Update sees the
  // request answered. With neither, the State keeps its present value.
  if (self.SpawnAuthority.IsValid() && store.Exists(self.SpawnAuthority)) {
    self.State = SpawnState::SpawnRequested;
  } else if (self.ShowProgressBar) {
    self.State = SpawnState::SpawningProgressBar;
  }

  Animator* animator = store.TryGet<Animator>(entity);
  // A unit that waits for its authority must not show its spawning animation yet, so this is left
  // to Update.
  if (!self.IgnoreSpawnAnimation && self.State != SpawnState::SpawnRequested && HasSpawningAnimation(frame, animator)) {
    animator->Enable();
    // With a bar the timer ends the phase, so the animation loops for as long as it takes. Without
    // one the animation plays once and its end closes the phase.
    if (self.State == SpawnState::SpawningProgressBar) {
      animator->PlayAnimation(frame, ANIMATION_NAME_ENUM::SPAWNING, AnimatorPlayFlags::Looped);
    } else {
      self.State = SpawnState::SpawningAnimation;
      animator->PlayAnimation(frame, ANIMATION_NAME_ENUM::SPAWNING, AnimatorPlayFlags::PlayIdleOnCompleted);
    }
    if (Unit* unit = store.TryGet<Unit>(entity)) OnUnitSpawn(frame, *unit, entity);
  }

  self.IsDisabled = false;
  self.RemainingTime = self.TotalTime;
  if (self.HideChildren) SetChildrenAlpha(frame, entity, FixedPoint::Zero());
  if (self.State == SpawnState::SpawnRequested) RequestSpawnAuthorityToSpawn(frame, self, entity);
}

void RequestSpawnAuthorityToSpawn(Frame& frame, Spawn& spawn, EntityHandle entity) {
  auto& store = frame.Entities();
  if (const Unit* authority = store.TryGet<Unit>(spawn.SpawnAuthority)) {
    // A negative index means that the authority has no such ability. No cast is requested then,
    // but the animator below is disabled all the same.
    const std::int32_t index = authority->GetAbilityByName(frame, EnableSpawnName());
    lockstep::FrameList<UnitBehavior> behaviours;
    if (index >= 0 && frame.Heap().TryResolve(authority->Behaviors, behaviours) && index < behaviours.Count()) {
      // The element is copied out, changed and written back with Set. Only the flag is raised
      // here; the cast itself happens when the authority's behaviours run.
      UnitBehavior behaviour = behaviours[index];
      behaviour.Ability()->CastRequested = true;
      behaviours.Set(index, behaviour);
    }
  }
  if (Animator* animator = store.TryGet<Animator>(entity)) animator->Disable();
}

void Update(Frame& frame, Spawn& spawn, EntityHandle entity) {
  Spawn& self = spawn;
  if (self.IsDisabled || self.State == SpawnState::Done) return;
  auto& store = frame.Entities();

  if (self.State == SpawnState::SpawnRequested) {
    UnitBehavior_Ability ability;
    // The wait ends only on a tick in which the authority's enable_spawn ability is running and
    // performs. With PreviousPerformCount 0 and PerformCount 1 it does; with 1 and 1 it does not.
    if (!store.Exists(self.SpawnAuthority) || !TryGetRunningEnableSpawn(frame, self.SpawnAuthority, ability) ||
        !IsPerforming(ability)) {
      return;
    }
    Animator* animator = store.TryGet<Animator>(entity);
    // The bar is tried before the animation, so a unit released with a bar is timed by
    // RemainingTime even if it has a spawning animation.
    if (self.ShowProgressBar) {
      self.State = SpawnState::SpawningProgressBar;
    } else if (!self.IgnoreSpawnAnimation && HasSpawningAnimation(frame, animator)) {
      animator->Enable();
      animator->PlayAnimation(frame, ANIMATION_NAME_ENUM::SPAWNING, AnimatorPlayFlags::PlayIdleOnCompleted);
      self.State = SpawnState::SpawningAnimation;
    } else {
      self.State = SpawnState::Done;
    }
    // Uses the ability copied above. The unit is moved before its target and selection are
    // switched on, so it is never targetable at its old position.
    PlaceReleasedUnit(frame, entity, self.SpawnAuthority, ability);
    if (animator != nullptr) animator->Enable();
    if (TimeToLive* timeToLive = store.TryGet<TimeToLive>(entity)) {
      timeToLive->ResetTime();
      timeToLive->Enable();
    }
    EnableTarget(frame, entity);
    if (Selectable* selectable = store.TryGet<Selectable>(entity)) selectable->IsDisabled = false;
  }

  // Not reached while the request is unanswered, so the time spent waiting for the authority does
  // not shorten the phase.
  self.RemainingTime -= frame.DeltaTime();

  // This state ignores the timer. It ends when the animation completes or when something else is
  // playing in its place.
  if (self.State == SpawnState::SpawningAnimation) {
    const Animator* animator = store.TryGet<Animator>(entity);
    if (animator == nullptr) return;
    if (animator->IsAnimationCompleted() || !animator->IsPlaying(frame, ANIMATION_NAME_ENUM::SPAWNING)) Stop(frame, self, entity);
    return;
  }
  // With TotalTime 0.5 and ticks of 0.25 the remaining time goes 0.25, then 0, and the second tick
  // stops the phase. A duration of zero ends on the first counted tick.
  if (self.RemainingTime <= FixedPoint::Zero()) Stop(frame, self, entity);
}

void Stop(Frame& frame, Spawn& spawn, EntityHandle entity) {
  Spawn& self = spawn;
  auto& store = frame.Entities();
  self.State = SpawnState::Done;
  Unit* unit = store.TryGet<Unit>(entity);
  // Setting Idle below would overwrite the Dying state, and a dying unit must not become
  // targetable again. The phase is still marked Done, so Update leaves it alone.
  if (unit != nullptr && unit->State == UnitState::Dying) return;

  EnableTarget(frame, entity);
  Animator* animator = store.TryGet<Animator>(entity);
  if (!self.IgnoreSpawnAnimation && HasSpawningAnimation(frame, animator)) animator->PlayIdleLooped(frame, 0);
  if (self.HideChildren) SetChildrenAlpha(frame, entity, FixedPoint::OneValue());
  // Written before the signals, so that a Restart made by one of their handlers is not undone
  // here.
  self.IsDisabled = true;
  // The spawn signals may change the store: nothing below touches this component.
  if (unit == nullptr) return;
  unit->SetState(frame, entity, UnitState::Idle);
  // The spawn signals may have changed the store.
  if (Unit* spawned = store.TryGet<Unit>(entity)) OnUnitSpawnCompleted(frame, *spawned, entity);
}

}  // namespace sim::lifecycle
