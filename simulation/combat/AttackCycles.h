#pragma once

// What the three special attacks (returning projectile, following ray, stored projectiles) share:
// the clocks, the animators of a cycle, the target search into TempTargets and the aiming of the
// animators. Their records name these fields alike, so the helpers are written once over the
// record type.

#include <cstdint>
#include <string_view>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/combat/Abilities.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/combat/ProjectileBehaviours.h"
#include "simulation/combat/ProjectileMovement.h"
#include "simulation/combat/Projectiles.h"
#include "simulation/core/Extensions.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/core/Frame.h"
#include "simulation/targeting/TargetConditionMethods.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/units/AnimationSettingsExtensions.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/RangeUtils.h"

namespace sim {

class IConfiguration;

namespace AttackCycles {

// No room until a target or animator comes; the lists grow to what an attack uses.
inline constexpr std::int32_t ListCapacity = 0;
inline constexpr std::uint8_t OpponentSideLockTicks = 60;

template <typename T>
lockstep::FrameList<T> Resolve(Frame& frame, lockstep::ListPtr<T> ptr) {
  lockstep::FrameList<T> view;
  if (!ptr.IsNone()) static_cast<void>(frame.Heap().TryResolve(ptr, view));
  return view;
}

// The list's elements for reading (empty without a list); valid until the heap next changes.
template <typename T>
lockstep::FrameListView<T> ViewOf(Frame& frame, lockstep::ListPtr<T> ptr) {
  lockstep::FrameListView<T> view;
  if (!ptr.IsNone()) static_cast<void>(frame.Heap().TryView(ptr, view));
  return view;
}

template <typename T>
std::int32_t CountOf(Frame& frame, lockstep::ListPtr<T> ptr) {
  return ViewOf(frame, ptr).Count();
}

template <typename T>
[[gnu::always_inline]] inline void ClearList(Frame& frame, lockstep::ListPtr<T> ptr) {
  // An empty list has nothing to clear: most idle abilities' lists are.
  if (ViewOf(frame, ptr).Empty()) return;
  frame.Heap().ResolveList(ptr).Clear();
}

template <typename T>
void AddTo(Frame& frame, lockstep::ListPtr<T> ptr, const T& value) {
  lockstep::FrameList<T> view;
  if (!ptr.IsNone() && frame.Heap().TryResolve(ptr, view)) view.Add(value);
}

template <typename T>
void CopyInto(Frame& frame, lockstep::ListPtr<T> from, lockstep::ListPtr<T> to) {
  ClearList(frame, to);
  for (std::int32_t i = 0; i < CountOf(frame, from); ++i) AddTo(frame, to, ViewOf(frame, from)[i]);
}

template <typename T>
void FreeList(Frame& frame, lockstep::ListPtr<T>& list) {
  if (!list.IsNone()) frame.Heap().Free(list);
  list.Handle = 0;
}

// A missing key leaves the field.
template <typename T>
void Read(const IConfiguration& configuration, std::string_view key, std::int32_t level, T& field) {
  T value{};
  if (configuration.TryGetValue(key, level, value)) field = value;
}
// Counts are read as 16-bit unsigned values and their low 8 bits kept.
void ReadCount(const IConfiguration& configuration, std::string_view key, std::int32_t level, std::uint8_t& field);

// The extra conditions of an attack, each written back.
void InitializeConditions(Frame& frame, lockstep::EntityHandle entity, lockstep::ListPtr<AbilityCondition> conditions);
void ConfigureConditions(Frame& frame, lockstep::EntityHandle entity, lockstep::ListPtr<AbilityCondition> conditions,
                         const IConfiguration& configuration, std::int32_t level);

// What every special attack reads from its node alike, for the unit's level (and upgrade level
// for the projectile behaviour): the cooldown, range and counts ("bulletsCount" after
// "fillTargets", so it wins), the projectile behaviour, the effects, the extra conditions and the
// search. The attacks read their own keys besides.
template <typename A>
void ConfigureCommon(Frame& frame, lockstep::EntityHandle entity, A& a, const IConfiguration& configuration) {
  const Unit* unit = frame.Entities().TryGet<Unit>(entity);
  const std::int32_t level = unit != nullptr ? unit->Level : 1;
  const std::int32_t upgradeLevel = unit != nullptr ? unit->UpgradeLevel : 1;
  Read(configuration, "cooldown", level, a.Cooldown);
  Read(configuration, "range", level, a.TargetingParams.Range);
  ReadCount(configuration, "fillTargets", level, a.TargetingParams.FillTargetCount);
  ReadCount(configuration, "maxTargets", level, a.TargetingParams.MaxTargetCount);
  ReadCount(configuration, "bulletsCount", level, a.TargetingParams.FillTargetCount);
  ProjectileSettings projectile = ProjectileUtils::HeldSettings(frame, a.Projectile_Settings);
  ProjectileBehaviours::Configure(frame, projectile.Behaviour, entity, configuration, level, upgradeLevel);
  ProjectileUtils::SetHeldSettings(frame, a.Projectile_Settings, projectile);
  TargetEffectUtils::ConfigureList(frame, a.TargetEffects, configuration, level);
  ConfigureConditions(frame, entity, a.ExtraConditions, configuration, level);
  Configure(a.TargetingParams, frame, configuration, level, entity);
}

// The unit's level for the per-level values; 1 without a Unit.
[[nodiscard]] std::int32_t LevelOf(Frame& frame, lockstep::EntityHandle entity);

[[nodiscard]] bool Exists(Frame& frame, lockstep::EntityHandle entity);
[[nodiscard]] bool GameplayClockRuns(Frame& frame);
[[nodiscard]] bool IsStunned(Frame& frame, lockstep::EntityHandle entity);
[[nodiscard]] Animator* AnimatorOf(Frame& frame, lockstep::EntityHandle entity);
// A generic sound entity for the path player of the unit's position, playing a copy of `sfx`.
void PlaySfxAtUnit(Frame& frame, lockstep::EntityHandle entity, const SfxInfo& sfx);
// Every target entity without a TargetLock gets one of 60 ticks.
void LockOpponentSideTargets(Frame& frame, lockstep::ListPtr<TargetPosition> targets);

template <typename A>
bool IsActive(const A& a) {
  return a.State == AbilityState::Starting || a.State == AbilityState::Running || a.State == AbilityState::Ending;
}

// The clocks run in Match and WaveCountdown only; the unit's main range follows the attack's.
template <typename A>
void TickClocks(Frame& frame, A& a, lockstep::EntityHandle entity) {
  if (GameplayClockRuns(frame)) {
    a.RemainingCooldown = a.RemainingCooldown - frame.DeltaTime();
    a.ElapsedTime = a.ElapsedTime + frame.DeltaTime();
  }
  if (frame.Entities().Has<Unit>(entity)) {
    // The range is read first: the stats it reads live in the same store.
    const lockstep::FixedPoint range = RangeUtils::GetFinalRange(frame, entity, a.TargetingParams.Range);
    frame.Entities().Get<Unit>(entity).MainRange = range;
  }
}

template <typename A>
void AllocateLists(Frame& frame, A& a) {
  a.Targets = frame.Heap().AllocateList<TargetPosition>(ListCapacity);
  a.TempTargets = frame.Heap().AllocateList<TargetPosition>(ListCapacity);
  a.CurrentAnimators = frame.Heap().AllocateList<lockstep::EntityHandle>(ListCapacity);
  a.CurrentAnimatorIndex = 0;
  a.CurrentTargetIndex = 0;
}

template <typename A>
void FreeCommonLists(Frame& frame, A& a) {
  FreeList(frame, a.Targets);
  FreeList(frame, a.TempTargets);
  FreeList(frame, a.CurrentAnimators);
}

template <typename A>
lockstep::EntityHandle LeadAnimator(Frame& frame, const A& a) {
  if (CountOf(frame, a.CurrentAnimators) == 0) return lockstep::EntityHandle::None;
  const lockstep::EntityHandle first = ViewOf(frame, a.CurrentAnimators)[0];
  return AnimatorOf(frame, first) != nullptr ? first : lockstep::EntityHandle::None;
}

// The cycle's animators: the unit, one child in turn or every child; none without an animation.
template <typename A>
void ChooseAnimators(Frame& frame, A& a, lockstep::EntityHandle entity) {
  ClearList(frame, a.CurrentAnimators);
  if (a.Animation == AnimationType::None) return;
  auto& store = frame.Entities();
  const bool selfAnimated = store.Has<Animator>(entity);
  if (a.AnimatorSource == EAbilityAnimator::Self) {
    if (selfAnimated) AddTo(frame, a.CurrentAnimators, entity);
    return;
  }
  if (a.AnimatorSource != EAbilityAnimator::Children_Turn && a.AnimatorSource != EAbilityAnimator::Children_All) return;
  const Children* children = store.TryGet<Children>(entity);
  if (children == nullptr) return;
  const lockstep::ListPtr<lockstep::EntityHandle> list = children->List;
  const std::int32_t n = CountOf(frame, list);
  a.CurrentAnimatorIndex = static_cast<std::uint8_t>(a.CurrentAnimatorIndex + 1);
  const std::int32_t start = a.CurrentAnimatorIndex;
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t index = (i + start) % n;
    const lockstep::EntityHandle child = ViewOf(frame, list)[index];
    if (!Exists(frame, child) || !selfAnimated) continue;
    if (const Parent* parent = store.TryGet<Parent>(child); parent != nullptr && parent->IsDynamic) continue;
    a.CurrentAnimatorIndex = static_cast<std::uint8_t>(index);
    AddTo(frame, a.CurrentAnimators, child);
    if (a.AnimatorSource == EAbilityAnimator::Children_Turn) return;
  }
}

// Fills and returns TempTargets: every unit found around the attacker, at its floor point moved by
// `offset` (mirrored for a target facing -x when `mirrorOffset`).
template <typename A>
lockstep::ListPtr<TargetPosition> FindTargets(Frame& frame, A& a, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                                              EAbilityTargetType targetType, lockstep::FixedVector3 offset = {},
                                              bool mirrorOffset = false) {
  ClearList(frame, a.TempTargets);
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(entity);
  if (transform == nullptr) return a.TempTargets;
  const lockstep::FixedVector2 centre{transform->Position.X, transform->Position.Y};
  const TargetingSettings settings = a.TargetingParams;
  const TargetSearcher::LentLists lists(frame);
  const TargetSearcher::TargetList& found =
      TargetSearcher::FindTargets(frame, centre, owner, settings, entity, false, nullptr, targetType, *lists);
  for (const lockstep::EntityHandle target : found) {
    lockstep::FixedVector3 at = offset;
    if (mirrorOffset && EntityExtensions::Direction(target, frame).X < lockstep::FixedPoint::Zero()) {
      at = lockstep::FixedVector3{-offset.X, -offset.Y, -offset.Z};
    }
    AddTo(frame, a.TempTargets, CreateTargetPosition(frame, target, EAttachPoint::Floor, at));
  }
  return a.TempTargets;
}

// Keeps the targets fresh during a cycle: a new search replaces them when it finds any, or with
// skipRetarget each is refreshed in place.
template <typename A, typename Find>
void UpdateTargets(Frame& frame, A& a, Find&& find) {
  if (!a.TargetingParams.skipRetarget) {
    const lockstep::ListPtr<TargetPosition> found = find();
    if (CountOf(frame, found) > 0) CopyInto(frame, found, a.Targets);
    return;
  }
  for (std::int32_t i = 0; i < CountOf(frame, a.Targets); ++i) {
    TargetPosition target = ViewOf(frame, a.Targets)[i];
    Update(target, frame);
    Resolve(frame, a.Targets).Set(i, target);
  }
}

// Turns one animator toward the aimed target, led by the flight still to come. `clampLead` gives
// no lead once the perform time has passed.
template <typename A>
void UpdateDirection(Frame& frame, A& a, lockstep::EntityHandle entity, lockstep::EntityHandle animatorEntity,
                     bool clampLead) {
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(animatorEntity);
  if (transform == nullptr) return;
  lockstep::FixedPoint lead = ProjectileMovement::GetEstimatedDuration(ProjectileUtils::HeldSettings(frame, a.Projectile_Settings).Movement) + a.PerformTime -
                              a.ElapsedTime;
  if (clampLead && a.ElapsedTime >= a.PerformTime) lead = lockstep::FixedPoint::Zero();
  const std::int32_t count = CountOf(frame, a.Targets);
  if (count == 0) return;
  const TargetPosition target = ViewOf(frame, a.Targets)[a.CurrentTargetIndex % count];
  const bool usable = target.Type == TargetPositionType::Position ||
                      (target.Target.IsValid() && target.Target != entity && Exists(frame, target.Target));
  if (!usable) return;
  const lockstep::FixedVector3 aim = ProjectileUtils::GetEstimatedTargetPosition(frame, target, lead);
  EntityExtensions::SetDirection(animatorEntity, frame, aim - frame.Entities().Get<VeyTransform>(animatorEntity).Position);
}

template <typename A>
void UpdateDirections(Frame& frame, A& a, lockstep::EntityHandle entity, bool clampLead) {
  for (std::int32_t i = 0; i < CountOf(frame, a.CurrentAnimators); ++i) {
    UpdateDirection(frame, a, entity, ViewOf(frame, a.CurrentAnimators)[i], clampLead);
  }
}

// Plays `name`; the animation's next event becomes the perform time; the animator turns.
template <typename A>
void PlayAnimation(Frame& frame, A& a, lockstep::EntityHandle entity, lockstep::EntityHandle animatorEntity,
                   ANIMATION_NAME_ENUM name, std::int32_t flags, bool clampLead) {
  Animator* animator = AnimatorOf(frame, animatorEntity);
  if (animator == nullptr) return;
  animator->PlayAnimation(frame, name, flags, 0);
  animator = AnimatorOf(frame, animatorEntity);
  lockstep::FixedPoint time{};
  if (animator != nullptr && animator->TryGetNextEventTime(frame, time)) a.PerformTime = time;
  UpdateDirection(frame, a, entity, animatorEntity, clampLead);
}

// Plays `name` on every animator that has it; false when none has it.
template <typename A>
bool PlayOnAnimatorsThatHave(Frame& frame, A& a, lockstep::EntityHandle entity, ANIMATION_NAME_ENUM name,
                             std::int32_t flags, bool clampLead) {
  bool played = false;
  for (std::int32_t i = 0; i < CountOf(frame, a.CurrentAnimators); ++i) {
    const lockstep::EntityHandle animatorEntity = ViewOf(frame, a.CurrentAnimators)[i];
    const Animator* animator = AnimatorOf(frame, animatorEntity);
    if (animator == nullptr || !animator->HasAnimation(frame, name)) continue;
    PlayAnimation(frame, a, entity, animatorEntity, name, flags, clampLead);
    played = true;
  }
  return played;
}

template <typename A>
void PlayOnEveryAnimator(Frame& frame, A& a, lockstep::EntityHandle entity, ANIMATION_NAME_ENUM name,
                         std::int32_t flags, bool clampLead) {
  for (std::int32_t i = 0; i < CountOf(frame, a.CurrentAnimators); ++i) {
    PlayAnimation(frame, a, entity, ViewOf(frame, a.CurrentAnimators)[i], name, flags, clampLead);
  }
}

// True when every animator passes `done`; an animator entity without an Animator is skipped.
template <typename A, typename Done>
bool EveryAnimator(Frame& frame, const A& a, Done&& done) {
  for (std::int32_t i = 0; i < CountOf(frame, a.CurrentAnimators); ++i) {
    const Animator* animator = AnimatorOf(frame, ViewOf(frame, a.CurrentAnimators)[i]);
    if (animator != nullptr && !done(*animator)) return false;
  }
  return true;
}

// The animators go back to idle: at once when their animation has completed, else after it.
template <typename A>
void ReturnAnimatorsToIdle(Frame& frame, const A& a) {
  for (std::int32_t i = 0; i < CountOf(frame, a.CurrentAnimators); ++i) {
    Animator* animator = AnimatorOf(frame, ViewOf(frame, a.CurrentAnimators)[i]);
    if (animator == nullptr) continue;
    if (animator->IsAnimationCompleted()) {
      animator->PlayIdleLooped(frame, 0);
    } else {
      animator->SetPlayAnimationOnCompleted(true);
    }
  }
}

struct BeginRunOptions {
  // Targets are refreshed only before the perform time.
  bool beforePerformOnly = false;
  // Passed to UpdateDirections.
  bool clampLead = false;
};

// The head of every attack's Run: false (stop) when the attack is switched off, disabled, locked or
// its unit stunned, or when an idle attack cannot start a cycle; an active one refreshes its
// targets and turns its animators.
template <typename A, typename Find, typename Start>
bool BeginRun(Frame& frame, A& a, lockstep::EntityHandle entity, BeginRunOptions options, Find&& find, Start&& start) {
  if (a.IsDisabled || a.State == AbilityState::Disabled || a.UnlockableType == AbilityUnlockableType::Unlockable ||
      IsStunned(frame, entity)) {
    return false;
  }
  a.PreviousPerformCount = a.PerformCount;
  if (!IsActive(a)) return start();
  if (!options.beforePerformOnly || a.ElapsedTime < a.PerformTime) UpdateTargets(frame, a, find);
  UpdateDirections(frame, a, entity, options.clampLead);
  return true;
}

// An Ending attack ends its cycle once every animator's animation has completed.
template <typename A, typename End>
void AdvanceEnding(Frame& frame, A& a, End&& end) {
  if (a.State != AbilityState::Ending) return;
  if (EveryAnimator(frame, a, [](const Animator& animator) { return animator.IsAnimationCompleted(); })) end();
}

// The view's ability-run event, for a unit, with the attack's final range.
void RaiseAbilityRun(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedPoint range);

}  // namespace AttackCycles

}  // namespace sim
