/*
 * Runs a unit's abilities as a state machine that goes from Idle through Starting, Running and
 * Ending and back to Idle. Run advances it by one tick: a start needs an expired cooldown, found
 * targets and passing extra conditions, and a running ability aims, hits at its perform times,
 * then loops or ends. Update moves the timers that Run reads, but changes no state.
 * DecideRunAlone, SearchAlone and RunFrom are the stages of that tick for callers that split it.
 * The progress lives in UnitBehavior_Ability, whose working lists Initialize allocates on the
 * frame heap and Deinitialize releases.
 */
#include "simulation/combat/Abilities.h"

#include <algorithm>
#include <utility>

#include "platform/lockstep/Log.h"
#include "simulation/combat/AbilityLocks.h"
#include "simulation/combat/AbilityTargets.h"
#include "simulation/combat/PostProcessing.h"
#include "simulation/combat/UnitDeath.h"
#include "simulation/combat/ModifierSteps.h"
#include "simulation/combat/ProjectileBehaviours.h"
#include "simulation/combat/ProjectileMovement.h"
#include "simulation/combat/Projectiles.h"
#include "simulation/combat/AttackCycles.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/MathUtils.h"
#include "simulation/targeting/TargetConditionMethods.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/units/AnimationSettingsExtensions.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/RangeUtils.h"
#include "simulation/units/UnitStatValues.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

namespace {

// No room until the first entry; the lists grow to what the owner uses.
constexpr std::int32_t ListCapacity = 0;
// Given to targets of an OpponentSide ability when it starts. A target that already carries a
// TargetLock keeps its remaining ticks, so repeated casts do not extend the lock.
constexpr std::uint8_t OpponentSideLockTicks = 60;
// The smallest crowd radius a crowd search uses (raw 655, about 0.01).
constexpr FixedPoint MinimumCrowdRadius = FixedPoint::FromRaw(655);

using AttackCycles::AddTo;
using AttackCycles::ClearList;
using AttackCycles::CopyInto;
using AttackCycles::CountOf;
using AttackCycles::Resolve;
using AttackCycles::ViewOf;

bool Has(const UnitBehavior_Ability& a, EAbilityFlags flag) { return HasFlag(a.Flags, flag); }

bool Exists(Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

// Overwrites the field when the key is found and otherwise leaves its present value, so a missing
// key means "keep the default".
template <typename T>
void Read(const IConfiguration& configuration, std::string_view key, std::int32_t level, T& field) {
  // The lookup writes to a local, so a failed one cannot disturb the field.
  T value{};
  if (configuration.TryGetValue(key, level, value)) field = value;
}

// Looks the value up as 16 bits and keeps the low byte: 12 stays 12, but 300 becomes 44 and 256
// becomes 0.
void ReadByte(const IConfiguration& configuration, std::string_view key, std::int32_t level, std::uint8_t& field) {
  std::uint16_t value = 0;
  if (configuration.TryGetValue(key, level, value)) field = static_cast<std::uint8_t>(value & 0xFF);
}

// Self targets are found every tick; the searches run on ticks of the entity index's parity.
bool SearchesThisTick(Frame& frame, const UnitBehavior_Ability& a, EntityHandle entity) {
  // An entity with index 7 searches on ticks 1, 3, 5 and one with index 8 on ticks 2, 4, 6, which
  // spreads the searches over two ticks. Between them FindTargets returns an empty list for such
  // an ability, and callers must not read that as "the targets are gone".
  return a.TargetType == EAbilityTargetType::Self || (frame.Number() & 1) == (entity.Index & 1);
}

// Also false when no gameplay state can be read, which freezes the ability timers in Update.
bool GameplayClockRuns(Frame& frame) {
  EGameplayState state{};
  return TryGetGameplayState(frame, state) && (state == EGameplayState::Match || state == EGameplayState::WaveCountdown);
}

// Runs the steps of one list in order, each on a copy.
void RunSteps(Frame& frame, EntityHandle entity, lockstep::ListPtr<AbilityBehavior> steps, UnitBehavior_Ability& ability,
              lockstep::ListPtr<TargetPosition> targets) {
  // The count and the view are fetched again on each pass, because a step receives the frame and
  // the ability and may change the list while it is being walked.
  for (std::int32_t i = 0; i < CountOf(frame, steps); ++i) {
    const AbilityBehavior step = ViewOf(frame, steps)[i];
    AbilitySteps::Run(frame, entity, step, ability, targets);
  }
}

// Half of the key for the map-wide lock; the ability's Id is the other half. Entities without a
// Unit all yield AssetId::None, so they share one lock per ability Id.
lockstep::AssetId SettingsAsset(Frame& frame, EntityHandle entity) {
  const auto& store = frame.Entities();
  const Unit* unit = store.TryGet<Unit>(entity);
  return unit != nullptr ? unit->Settings.Id : lockstep::AssetId::None;
}

// ---------------------------------------------------------------- target finding

void AddEntityTarget(Frame& frame, lockstep::ListPtr<TargetPosition> list, EntityHandle target) {
  AddTo(frame, list, CreateTargetPosition(frame, target, EAttachPoint::Floor, FixedVector3{}));
}

// Appends to TempTargets without clearing it; FindTargets does that beforehand. An entity without
// a transform has no search centre and finds nothing.
void FindRangedTargets(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner, EntityHandle entity) {
  const auto& store = frame.Entities();
  const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
  if (transform == nullptr) return;
  const FixedVector2 center{transform->Position.X, transform->Position.Y};
  if (a.TargetingParams.UseCrowds) {
    // The crowd radius is the largest range among the modifier effects, with the minimum as its
    // floor. Modifier ranges of 1.5 and 2 give 2; with no modifier effect it stays at about 0.01.
    FixedPoint radius = MinimumCrowdRadius;
    lockstep::FrameList<TargetEffect> effects = Resolve(frame, a.TargetEffects);
    for (std::int32_t i = 0; i < effects.Count(); ++i) {
      const TargetEffect effect = effects[i];
      if (const auto* modifier = effect.TryModifier()) radius = std::max(radius, modifier->TargetingParams.Range);
    }
    // A scratch list for the crowd search. It has to be freed on this path, after its entries are
    // copied into TempTargets, since nothing else holds its handle.
    const lockstep::ListPtr<TargetPosition> result = frame.Heap().AllocateList<TargetPosition>(ListCapacity);
    const TargetSearcher::LentLists lists(frame);
    TargetSearcher::FindCrowdsTargets(frame, center, owner, a.TargetingParams, radius, entity, result, *lists);
    for (std::int32_t i = 0; i < CountOf(frame, result); ++i) AddTo(frame, a.TempTargets, ViewOf(frame, result)[i]);
    frame.Heap().Free(result);
    return;
  }
  const TargetSearcher::LentLists lists(frame);
  const TargetSearcher::TargetList& found = TargetSearcher::FindTargets(
      frame, center, owner, a.TargetingParams, entity, false, &a, EAbilityTargetType::Melee, *lists);
  for (const EntityHandle target : found) AddEntityTarget(frame, a.TempTargets, target);
}

// ---------------------------------------------------------------- animators

std::int32_t AnimatorCount(Frame& frame, const UnitBehavior_Ability& a) { return CountOf(frame, a.CurrentAnimators); }

// The index must lie below AnimatorCount; it is not checked here. The entity returned may have
// been destroyed since it was chosen, so pass it through AnimatorOf before use.
EntityHandle AnimatorAt(Frame& frame, const UnitBehavior_Ability& a, std::int32_t index) {
  return Resolve(frame, a.CurrentAnimators)[index];
}

// Null for a destroyed entity as well as for one without an Animator. Callers look the pointer up
// again after work that may change the store instead of keeping it.
Animator* AnimatorOf(Frame& frame, EntityHandle entity) {
  return Exists(frame, entity) ? frame.Entities().TryGet<Animator>(entity) : nullptr;
}

// Rebuilds CurrentAnimators according to AnimatorSource. An empty result is valid: PerformSection
// then times the ability by ElapsedTime instead of an animation. The first entry matters most,
// because PerformSection treats it as the main animator.
void ChooseAnimators(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity) {
  ClearList(frame, a.CurrentAnimators);
  if (a.Animation == AnimationType::None) return;
  auto& store = frame.Entities();
  const bool selfAnimated = store.Has<Animator>(entity);
  const auto addChildren = [&](bool firstOnly) {
    const Children* children = store.TryGet<Children>(entity);
    if (children == nullptr) return;
    const lockstep::ListPtr<EntityHandle> list = children->List;
    const std::int32_t n = CountOf(frame, list);
    // Moving on by one before the walk gives the children their turns. With three children and a
    // stored index of 0, the starts use child 1, then child 2, then 3 % 3 = child 0.
    a.CurrentAnimatorIndex = static_cast<std::uint8_t>(a.CurrentAnimatorIndex + 1);
    const std::int32_t start = a.CurrentAnimatorIndex;
    for (std::int32_t i = 0; i < n; ++i) {
      const std::int32_t index = (i + start) % n;
      const EntityHandle child = ViewOf(frame, list)[index];
      // Children take part only if the entity itself has an Animator. The child's own Animator is
      // not tested here; AnimatorOf filters that out later.
      if (!Exists(frame, child) || !selfAnimated) continue;
      if (const Parent* parent = store.TryGet<Parent>(child); parent != nullptr && (parent->IgnoreParentAbilities || parent->IsDynamic)) {
        continue;
      }
      // Remembers the child that was used, not the raw counter, so the next turn continues after
      // it even when some children were skipped. With all children added, the last one stored is
      // the one before the start, so the order stays the same next time.
      a.CurrentAnimatorIndex = static_cast<std::uint8_t>(index);
      AddTo(frame, a.CurrentAnimators, child);
      if (firstOnly) return;
    }
  };
  switch (a.AnimatorSource) {
    case EAbilityAnimator::Children_Turn: addChildren(true); break;
    case EAbilityAnimator::Children_All: addChildren(false); break;
    case EAbilityAnimator::All:
      // Children go in before the entity, so the main animator is a child whenever one qualifies.
      addChildren(false);
      if (selfAnimated) AddTo(frame, a.CurrentAnimators, entity);
      break;
    case EAbilityAnimator::Self:
      if (selfAnimated) AddTo(frame, a.CurrentAnimators, entity);
      break;
    default: break;
  }
}

// Every direction other than Left gives +X, including None, so callers test for None first.
FixedVector3 FixedDirectionVector(const UnitBehavior_Ability& a) {
  const FixedPoint x = a.fixedDirection.direction == EDirection::Left ? -FixedPoint::OneValue() : FixedPoint::OneValue();
  return FixedVector3{x, FixedPoint::Zero(), FixedPoint::Zero()};
}

// Turns one animator entity towards the current target, or to the fixed direction when the
// direction is locked. Without a usable target and without a locked fixed direction the facing is
// left alone.
void UpdateDirection(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity, EntityHandle animatorEntity) {
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(animatorEntity);
  if (transform == nullptr) return;
  // The time until the hit lands: the projectile's flight plus what is left before the perform
  // time. With a flight of 0.4, a perform time of 0.5 and 0.2 elapsed, the target is led by 0.7.
  // Once the perform time is reached there is no lead.
  const FixedPoint lead = a.ElapsedTime >= a.GlobalPerformTime
                              ? FixedPoint::Zero()
                              : ProjectileMovement::GetEstimatedDuration(ProjectileUtils::HeldSettings(frame, a.Projectile).Movement) + a.GlobalPerformTime - a.ElapsedTime;
  const std::int32_t count = CountOf(frame, a.Targets);
  TargetPosition target{};
  // The modulo is needed because HitTargets leaves the index one past the last hit and the list
  // may have shrunk since. The count test before it avoids a division by zero.
  if (count > 0) target = ViewOf(frame, a.Targets)[a.CurrentTargetIndex % count];
  // A fixed position can be aimed at as it is. An entity target must still exist and must not be
  // the caster, which has no direction towards itself.
  const bool usable = count > 0 && (target.Type == TargetPositionType::Position ||
                                    (target.Target.IsValid() && target.Target != entity && Exists(frame, target.Target)));
  if (usable) {
    // A locked direction ignores the target. If no fixed direction is set, the animator keeps the
    // facing it has.
    if (a.lockDirection) {
      if (a.fixedDirection.direction != EDirection::None) {
        EntityExtensions::SetDirection(animatorEntity, frame, FixedDirectionVector(a));
      }
      return;
    }
    const FixedVector3 aim = ProjectileUtils::GetEstimatedTargetPosition(frame, target, lead);
    EntityExtensions::SetDirection(animatorEntity, frame, aim - frame.Entities().Get<VeyTransform>(animatorEntity).Position);
    return;
  }
  if (a.lockDirection && a.fixedDirection.direction != EDirection::None) {
    EntityExtensions::SetDirection(animatorEntity, frame, FixedDirectionVector(a));
  }
}

// Restarts an animation on one animator and derives the ability's timing from it. Start, perform
// and end animations all pass through here, so each of them can replace GlobalPerformTime.
void PlayAnimation(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity, EntityHandle animatorEntity,
                   ANIMATION_NAME_ENUM name, std::int32_t flags, std::uint8_t variation) {
  Animator* animator = AnimatorOf(frame, animatorEntity);
  if (animator == nullptr) return;
  // Zero flags mean "choose for me": animators of an All ability return to idle by themselves,
  // others get no extra flag.
  if (flags == 0) flags = a.AnimatorSource == EAbilityAnimator::All ? AnimatorPlayFlags::PlayIdleOnCompleted : 0;
  animator->PlayAnimation(frame, name, flags | AnimatorPlayFlags::Restart, variation);
  // Looked up again, since playing the animation was given the frame and the earlier pointer may
  // no longer hold.
  animator = AnimatorOf(frame, animatorEntity);
  if (animator == nullptr) return;
  // A view of PerformTimeList, the list that CheckRunCondition and PerformSection read later to
  // time the hits.
  lockstep::FrameList<FixedPoint> times = Resolve(frame, a.PerformTimeList);
  if (!a.PerformTimeList.IsNone() && animator->GetAllEventsTime(frame, times) && times.Count() > 0) {
    // The last event closes the aiming phase: events at 0.2, 0.5 and 0.8 give 0.8. An animation
    // without events leaves the earlier value in place.
    a.GlobalPerformTime = times[times.Count() - 1];
  }
  // A positive Duration overrides the event time, so it must come after it. The individual event
  // times stay in the list and still time the hits.
  if (a.Duration > FixedPoint::Zero()) a.GlobalPerformTime = a.Duration;
  if (!a.lockDirection) UpdateDirection(frame, a, entity, animatorEntity);
}

// Returns 0 when the animator or its settings are missing, so callers must test the count before
// using it as a divisor.
std::int32_t VariationCount(Frame& frame, EntityHandle animatorEntity, ANIMATION_NAME_ENUM name) {
  const Animator* animator = AnimatorOf(frame, animatorEntity);
  if (animator == nullptr) return 0;
  const AnimationSettings* settings =
      AnimationSettingsExtensions::GetAnimation(frame, animator->AnimationSettings, animatorEntity);
  return settings != nullptr ? AnimationSettingsExtensions::GetVariationCount(*settings, name) : 0;
}

// Begins one loop: resets the per-loop counters and restarts the perform animation on each chosen
// animator. StartRunning calls it for the first loop and PerformSection for the later ones.
void StartPerform(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity) {
  a.PerformCount = 0;
  a.ElapsedTime = FixedPoint::Zero();
  // Counted from 1 while a loop runs, because StartRunning sets it to 0 just before.
  // PerformSection relies on this when it compares it with Loops.
  a.CurrentLoop = static_cast<std::uint8_t>(a.CurrentLoop + 1);
  if (Has(a, EAbilityFlags::ReturnToIdlePosition)) {
    auto& store = frame.Entities();
    const Unit* unit = store.TryGet<Unit>(entity);
    const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
    // The unit's own squad gets its position as the new rally point.
    if (unit != nullptr && transform != nullptr && store.Has<Squad>(unit->Squad)) {
      Squad::SetIdlePosition(frame, unit->Squad, FixedVector2{transform->Position.X, transform->Position.Y});
    }
  }
  const ANIMATION_NAME_ENUM name = AnimationSettingsExtensions::GetAbilityEnum(a.Animation);
  // Each animator passes through PlayAnimation and may set GlobalPerformTime, so with several
  // animators the last one that has event times decides it.
  for (std::int32_t i = 0; i < AnimatorCount(frame, a); ++i) {
    const EntityHandle animatorEntity = AnimatorAt(frame, a, i);
    std::uint8_t variation = 0;
    const std::int32_t count = VariationCount(frame, animatorEntity, name);
    if (Has(a, EAbilityFlags::ChangeVariationInLoops) || Has(a, EAbilityFlags::ChangeRandomVariation)) {
      if (count > 0) {
        // The random choice takes precedence over the loop order. In loop order with three
        // variations, loops 1, 2, 3 and 4 play variations 0, 1, 2 and 0.
        variation = Has(a, EAbilityFlags::ChangeRandomVariation)
                        ? static_cast<std::uint8_t>(MathUtils::GetRandomNumber(frame, 0, count - 1))
                        : static_cast<std::uint8_t>((a.CurrentLoop - 1) % count);
      }
    }
    // Overrides both choices above. CurrentVariant grows by one per hit in HitTargets and is
    // wrapped here: with three variations, a value of 3 goes back to 0.
    if (Has(a, EAbilityFlags::ChangeVariation)) {
      if (count > 0) a.CurrentVariant = static_cast<std::uint8_t>(a.CurrentVariant % count);
      variation = a.CurrentVariant;
    }
    PlayAnimation(frame, a, entity, animatorEntity, name, 0, variation);
  }
}

// The counters must be zeroed before StartPerform, which raises CurrentLoop to 1.
// CurrentTargetIndex is not reset between loops, so later loops go on with the next targets.
void StartRunning(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity) {
  a.State = AbilityState::Running;
  a.CurrentLoop = 0;
  a.CurrentTargetIndex = 0;
  StartPerform(frame, a, entity);
}

// Commits a start whose conditions have passed. CurrentAnimators and Targets must already be
// filled, because the animations, the target locks and the start steps all read them.
void OnAbilityStart(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity) {
  a.State = AbilityState::Starting;
  // The cooldown runs from the start of the ability, not from its end, so it can expire while the
  // ability is still active. The early end in PerformSection depends on that.
  a.RemainingCooldown = a.Cooldown;
  bool started = false;
  const ANIMATION_NAME_ENUM start = AnimationSettingsExtensions::GetAbilityStart(static_cast<std::int32_t>(a.Animation));
  for (std::int32_t i = 0; i < AnimatorCount(frame, a); ++i) {
    const EntityHandle animatorEntity = AnimatorAt(frame, a, i);
    const Animator* animator = AnimatorOf(frame, animatorEntity);
    // Animators without a start animation are passed over. One that has it is enough to keep the
    // ability in Starting.
    if (animator == nullptr || !animator->HasAnimation(frame, start)) continue;
    PlayAnimation(frame, a, entity, animatorEntity, start, 0, 0);
    started = true;
  }
  // With no start animation to wait for, the ability goes straight to Running, and RunFrom can
  // perform it in the same tick.
  if (!started) StartRunning(frame, a, entity);
  if (a.TargetingParams.RangeType == ERangeType::OpponentSide) {
    for (std::int32_t i = 0; i < CountOf(frame, a.Targets); ++i) {
      const EntityHandle target = ViewOf(frame, a.Targets)[i].Target;
      // Skips pure position targets and dead entities, neither of which can carry a lock.
      if (!Exists(frame, target) || frame.Entities().Has<TargetLock>(target)) continue;
      frame.Entities().AddOrGet<TargetLock>(target).RemainingTicks = OpponentSideLockTicks;
    }
  }
  if (Has(a, EAbilityFlags::RunOnceAtATimeOnMap)) {
    // Without a lock manager the ability starts unlocked, matching StartSearch, which then does
    // not refuse it. OnAbilityEnd releases the lock with the same key.
    if (AbilityLockManager* manager = AbilityLocks::Instance(frame)) {
      AbilityLocks::Lock(frame, *manager, SettingsAsset(frame, entity), a.Id);
    }
  }
  // Runs last, so the steps see the final state (Starting or Running), the new cooldown and the
  // targets.
  RunSteps(frame, entity, a.EventStart, a, a.Targets);
}

// Abilities::CheckCondition for a target list of `count` entries.
bool HoldsCondition(const UnitBehavior_Ability& a, std::int32_t count) {
  // No branch accepts an empty list, even with a minimum of 0. With a minimum of 3, two targets
  // fail, except in a crowd search, where the count is not compared with the minimum. The cooldown
  // must have run out as well.
  const bool hasMin = HasFlag(a.TargetingParams.Flags, ETargetingFlags::HasMinTargetCount);
  if (!hasMin && count == 0) return false;
  if (!a.TargetingParams.UseCrowds && hasMin && count < a.TargetingParams.MinTargetCount) return false;
  return count > 0 && a.RemainingCooldown <= FixedPoint::Zero();
}

// The start up to its search's verdict: cooldown, the once-at-a-time lock, the targets found.
// targetCount is the count of the ability's targets after a search, -1 when none ran.
bool StartSearch(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner, EntityHandle entity, std::int32_t& targetCount) {
  targetCount = -1;
  // The cheap refusals come before the search. They leave Targets untouched and targetCount at -1,
  // which tells SearchAlone to count the old list.
  if (a.RemainingCooldown > FixedPoint::Zero()) return false;
  if (Has(a, EAbilityFlags::RunOnceAtATimeOnMap)) {
    if (AbilityLockManager* manager = AbilityLocks::Instance(frame);
        manager != nullptr && AbilityLocks::IsLocked(frame, *manager, SettingsAsset(frame, entity), a.Id)) {
      return false;
    }
  }
  const lockstep::ListPtr<TargetPosition> found = Abilities::FindTargets(frame, a, owner, entity);
  // Copied even when the search found nothing, so a failed start also empties the targets of the
  // previous cast.
  CopyInto(frame, found, a.Targets);
  targetCount = CountOf(frame, a.Targets);
  return HoldsCondition(a, targetCount);
}

// The rest of the start, once the search found enough targets.
bool StartAfterSearch(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity) {
  // Checked after the search, so the conditions can look at the new targets. The animators must be
  // chosen before OnAbilityStart, which plays on them.
  if (!Abilities::CheckExtraConditions(frame, entity, a)) return false;
  ChooseAnimators(frame, a, entity);
  OnAbilityStart(frame, a, entity);
  return true;
}

// The second half runs only if the search succeeds. SearchAlone and RunFrom call the two halves
// separately.
bool StartAbility(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner, EntityHandle entity) {
  std::int32_t targetCount = 0;
  return StartSearch(frame, a, owner, entity, targetCount) && StartAfterSearch(frame, a, entity);
}

// The searches that read the board and write only the ability's own target lists (and draw from
// the generator): no extra condition, no path or position pick writing the ability's fields.
bool SearchesOnlyTheBoard(const UnitBehavior_Ability& a) {
  switch (a.TargetType) {
    case EAbilityTargetType::Self: return !a.IsTargetPath;
    case EAbilityTargetType::Melee:
    case EAbilityTargetType::Ranged: return true;
    default: return false;
  }
}

// ---------------------------------------------------------------- running

void UpdateTargets(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner, EntityHandle entity) {
  // Targets follow the search up to the perform time and are frozen afterwards, so the hits of one
  // loop do not switch targets late.
  if (a.ElapsedTime < a.GlobalPerformTime) {
    bool refreshed = true;
    // With skipRetarget the targets chosen at the start are kept, but their entries are still
    // refreshed below.
    if (!a.TargetingParams.skipRetarget) {
      const lockstep::ListPtr<TargetPosition> found = Abilities::FindTargets(frame, a, owner, entity);
      const std::int32_t count = CountOf(frame, found);
      // An empty result keeps the previous targets. This also covers the ticks on which the
      // entity's parity forbids a search; without it the ability would lose its targets every
      // other tick.
      refreshed = count > 0;
      if (refreshed) {
        CopyInto(frame, found, a.Targets);
      }
    }
    if (refreshed) {
      for (std::int32_t i = 0; i < CountOf(frame, a.Targets); ++i) {
        // The list holds values, so the entry is copied, updated and written back.
        TargetPosition target = ViewOf(frame, a.Targets)[i];
        Update(target, frame);
        Resolve(frame, a.Targets).Set(i, target);
      }
    }
  }
  ModifierSteps::UpdateAimMarkers(frame, a, entity);
}

void UpdateDirections(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity) {
  for (std::int32_t i = 0; i < AnimatorCount(frame, a); ++i) UpdateDirection(frame, a, entity, AnimatorAt(frame, a, i));
}

lockstep::ListPtr<TargetPosition> GetFinalTargetList(Frame& frame, const UnitBehavior_Ability& a, EntityHandle entity) {
  return PostProcessing::RunAll(frame, a.TargetingPostProcessList, entity, a.Targets);
}

// Follows each single hit, not each loop. It must run before HitTargets advances
// CurrentTargetIndex, since the marker cleanup below takes that index as the target just hit.
void OnPerform(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity, lockstep::ListPtr<TargetPosition> final) {
  RunSteps(frame, entity, a.EventOnPerform, a, final);
  if (frame.Entities().Has<Unit>(entity)) {
    events::OnAbilityRun(frame.Events(), frame.IsVerified(), frame.Number(),
                         RangeUtils::GetFinalRange(frame, entity, a.TargetingParams.Range), entity);
  }
  // The targets hit so far in this cycle lose their aim markers.
  if (!a.AimVfxList.IsNone() && a.CurrentTargetIndex < CountOf(frame, final)) {
    // The bound is inclusive: after the hit on index 1, the markers of entries 0 and 1 are
    // removed.
    for (std::int32_t i = 0; i <= a.CurrentTargetIndex; ++i) ModifierSteps::DestroyAim(frame, a, ViewOf(frame, final)[i].Target);
  }
  // Emptying the list also ends HitTargets after this hit, because its hit count then reaches the
  // new count of 0.
  if (Has(a, EAbilityFlags::EmptyTargetsOnPerform)) ClearList(frame, final);
}

// Hits the targets in turn, starting at CurrentTargetIndex, until each entry has had one hit or
// MaxTargetsPerLoop is reached (0 means no limit). The index carries over between calls: five
// targets with a limit of 2 are hit as 0 and 1, then 2 and 3, then 4 and 0.
void HitTargets(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner, EntityHandle entity, std::uint8_t level,
                std::uint8_t upgradeLevel, bool hasAnimator, lockstep::ListPtr<TargetPosition> final) {
  std::int32_t hits = 0;
  std::int32_t animatorTurn = 0;
  for (;;) {
    // Read again for every hit, because the effects and the perform steps of the previous one may
    // have changed the list.
    const std::int32_t count = CountOf(frame, final);
    if (count == 0) return;
    if (a.MaxTargetsPerLoop != 0 && hits >= a.MaxTargetsPerLoop) return;
    a.CurrentTargetIndex = static_cast<std::uint8_t>(a.CurrentTargetIndex % count);
    const TargetPosition target = ViewOf(frame, final)[a.CurrentTargetIndex];
    if (a.HasProjectile) {
      EntityHandle source = entity;
      const std::int32_t animators = AnimatorCount(frame, a);
      // Several animators take turns as the source: with two of them, three hits leave from
      // animators 0, 1 and 0. The turn starts over with each call.
      if (hasAnimator && animators > 0) source = AnimatorAt(frame, a, animatorTurn++ % animators);
      const ProjectileSettings projectile = ProjectileUtils::HeldSettings(frame, a.Projectile);
      const EAttachPoint point = projectile.HasCustomSourceAttachPoint ? projectile.SourceAttachPoint : EAttachPoint::Attack;
      const TargetPosition from = CreateTargetPosition(frame, source, point, FixedVector3{});
      // A looping ability uses its loop number, counted from 1. Otherwise the variant is the
      // running hit counter if the projectile has variants, or else the index of the target.
      const std::uint8_t variant = a.Loops > 1 ? a.CurrentLoop : (projectile.HasVariants ? a.CurrentVariant : a.CurrentTargetIndex);
      static_cast<void>(ProjectileUtils::SpawnProjectile(frame, projectile, owner, from, target, entity, level,
                                                         upgradeLevel, a.TargetEffects, a.TargetingParams, variant));
    } else {
      const EDamageRangeType rangeType =
          a.TargetType == EAbilityTargetType::Melee ? EDamageRangeType::Melee : EDamageRangeType::Range;
      TargetEffectUtils::ApplyEffects(frame, a.TargetEffects, owner, entity, target, rangeType, a.TargetingParams.Range,
                                      ERangeType::FiniteRange);
    }
    // A requested cast is used up by its first hit, not by the start. PerformSection sets the
    // request again for a further loop.
    a.CastRequested = false;
    OnPerform(frame, a, entity, final);
    a.PerformCount = static_cast<std::uint8_t>(a.PerformCount + 1);
    // Saturates: a count that wrapped would never reach a use limit again.
    if (a.GlobalPerformCount < 255) a.GlobalPerformCount = static_cast<std::uint8_t>(a.GlobalPerformCount + 1);
    a.CurrentTargetIndex = static_cast<std::uint8_t>(a.CurrentTargetIndex + 1);
    if (Has(a, EAbilityFlags::ChangeVariation)) a.CurrentVariant = static_cast<std::uint8_t>(a.CurrentVariant + 1);
    ++hits;
    if (hits >= CountOf(frame, final)) return;
  }
}

// Decides whether the next hit is due. Without an animator the ability's own clock is compared
// with PerformTime; with one, the animation's clock counts, so the hit stays in step with what is
// shown.
bool CheckRunCondition(Frame& frame, const UnitBehavior_Ability& a, const Animator* mainAnimator) {
  if (mainAnimator == nullptr) return a.ElapsedTime >= a.PerformTime;
  lockstep::FrameList<FixedPoint> times = Resolve(frame, a.PerformTimeList);
  if (times.Count() > 0) {
    // Each hit made moves on to the next event: with times 0.2 and 0.5 and one hit done, the next
    // waits for 0.5. The clamp keeps the index inside the list once there are more hits than
    // events.
    const std::int32_t index = std::min<std::int32_t>(a.PerformCount, times.Count() - 1);
    return mainAnimator->CurrentTime >= times[index];
  }
  return mainAnimator->CurrentTime >= a.PerformTime;
}

// The animation may be cut short only after at least one hit, so a cancelled cast has still had an
// effect.
bool CanBeCanceled(Frame& frame, const UnitBehavior_Ability& a, EntityHandle entity) {
  return Abilities::IsActive(a) && a.PerformCount > 0 && !frame.Entities().Has<FollowPath>(entity) &&
         !Has(a, EAbilityFlags::CantBeCancelled);
}

// An animator entity that was destroyed or lost its Animator counts as having completed, so a
// start or end wait cannot hang on it.
template <typename Done>
bool EveryAnimator(Frame& frame, const UnitBehavior_Ability& a, Done&& done) {
  for (std::int32_t i = 0; i < AnimatorCount(frame, a); ++i) {
    const Animator* animator = AnimatorOf(frame, AnimatorAt(frame, a, i));
    if (animator != nullptr && !done(*animator)) return false;
  }
  return true;
}

// Finishes the ability and applies what its flags ask for. The order matters: the end steps run
// before the entity can be destroyed, and each destruction first checks that the entity still
// exists.
void OnAbilityEnd(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity) {
  // Set first, so the end steps already see an idle ability.
  a.State = AbilityState::Idle;
  // An ability without an animation drops its cast request here, even if it ended without a hit
  // that would have cleared it.
  if (Has(a, EAbilityFlags::AutocastDisabled) && a.Animation == AnimationType::None) a.CastRequested = false;
  if (Has(a, EAbilityFlags::RunOnceAtATimeOnMap)) {
    if (AbilityLockManager* manager = AbilityLocks::Instance(frame)) {
      AbilityLocks::Unlock(frame, *manager, SettingsAsset(frame, entity), a.Id);
    }
  }
  // An entity about to be destroyed needs no return to idle. For others, a finished animation
  // changes to idle at once, while a running one is allowed to play out.
  if (!Has(a, EAbilityFlags::DestroyOnCompleted)) {
    for (std::int32_t i = 0; i < AnimatorCount(frame, a); ++i) {
      Animator* animator = AnimatorOf(frame, AnimatorAt(frame, a, i));
      if (animator == nullptr) continue;
      if (animator->IsAnimationCompleted()) {
        animator->PlayIdleLooped(frame, 0);
      } else {
        animator->SetPlayAnimationOnCompleted(true);
      }
    }
  }
  RunSteps(frame, entity, a.EventEnd, a, a.Targets);
  if (Has(a, EAbilityFlags::DestroyOnCompleted) && Exists(frame, entity)) EntityExtensions::KillOrDestroy(entity, frame);
  // GlobalPerformCount counts hits over the ability's whole life, not casts: with NumberOfUses at
  // 3, a single cast that hits three targets uses it up. A Unit leaves through its death handling,
  // other entities directly.
  if (Has(a, EAbilityFlags::DestroyAfterFiniteUses) && Exists(frame, entity) &&
      FixedPoint::FromInt(a.GlobalPerformCount) >= a.NumberOfUses) {
    if (frame.Entities().Has<Unit>(entity)) {
      combat::PlayDeathAnimationOrDestroy(frame, entity);
    } else {
      EntityExtensions::KillOrDestroy(entity, frame);
    }
  }
  // Comes after the return to idle above, which it overrides. The entity's own animator is
  // disabled too, even when it is not among the chosen ones.
  if (Has(a, EAbilityFlags::DisableAnimationsOnCompleted)) {
    for (std::int32_t i = 0; i < AnimatorCount(frame, a); ++i) {
      if (Animator* animator = AnimatorOf(frame, AnimatorAt(frame, a, i))) animator->Disable();
    }
    if (Animator* own = AnimatorOf(frame, entity)) own->Disable();
  }
  if (Has(a, EAbilityFlags::ReturnToIdlePosition)) {
    if (Block* block = frame.Entities().TryGet<Block>(entity)) block->State = BlockState::MovingToIdle;
  }
}

// Every animator that has the ability's end animation plays it; false when none has one.
bool PlayEndAnimations(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity, std::int32_t flags) {
  const ANIMATION_NAME_ENUM end = AnimationSettingsExtensions::GetAbilityEnd(static_cast<std::int32_t>(a.Animation));
  bool played = false;
  for (std::int32_t i = 0; i < AnimatorCount(frame, a); ++i) {
    const EntityHandle animatorEntity = AnimatorAt(frame, a, i);
    const Animator* animator = AnimatorOf(frame, animatorEntity);
    if (animator == nullptr || !animator->HasAnimation(frame, end)) continue;
    PlayAnimation(frame, a, entity, animatorEntity, end, flags, 0);
    played = true;
  }
  return played;
}

// One tick of the Running state: makes the hits that are due, then decides whether this loop is
// over and whether another follows.
void PerformSection(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner, EntityHandle entity, std::uint8_t level,
                    std::uint8_t upgradeLevel) {
  const Animator* mainAnimator = AnimatorCount(frame, a) > 0 ? AnimatorOf(frame, AnimatorAt(frame, a, 0)) : nullptr;
  const bool hasAnimator = mainAnimator != nullptr;
  const std::int32_t performTimes = CountOf(frame, a.PerformTimeList);
  // An ability without event times hits once per loop. With events it continues until
  // PerformCount, which counts hits, reaches their number: with three events, a first call that
  // hits three targets leaves nothing for the other two.
  if ((a.PerformCount < performTimes || a.PerformCount == 0) && CheckRunCondition(frame, a, mainAnimator)) {
    const lockstep::ListPtr<TargetPosition> final = GetFinalTargetList(frame, a, entity);
    // If post-processing leaves no target, PerformCount does not move and the hit is tried again
    // on the next tick.
    if (CountOf(frame, final) > 0) HitTargets(frame, a, owner, entity, level, upgradeLevel, hasAnimator, final);
  }
  // The hits may have destroyed the animator or changed the store, so the earlier pointer must not
  // be used past this point.
  mainAnimator = AnimatorCount(frame, a) > 0 ? AnimatorOf(frame, AnimatorAt(frame, a, 0)) : nullptr;
  bool completed = mainAnimator != nullptr ? mainAnimator->IsAnimationCompleted() : a.ElapsedTime >= a.GlobalPerformTime;
  // Cuts off the rest of the animation when the hits are done, the cooldown has expired and
  // targets remain. Otherwise an animation longer than the cooldown would hold back the next cast.
  if (!completed && a.ElapsedTime >= a.GlobalPerformTime && CanBeCanceled(frame, a, entity) &&
      Abilities::CheckCondition(frame, a, a.Targets)) {
    completed = true;
  }
  if (!completed) return;
  // With Loops at 3, the ability restarts after loops 1 and 2 and ends after loop 3. Values of 0
  // and 1 both give a single loop.
  if (a.CurrentLoop < a.Loops) {
    if (Has(a, EAbilityFlags::ChangeAnimatorInLoops)) ChooseAnimators(frame, a, entity);
    StartPerform(frame, a, entity);
    // The hits of the finished loop cleared the request; it is restored for the new one.
    if (Has(a, EAbilityFlags::AutocastDisabled)) a.CastRequested = true;
    return;
  }
  // With an end animation the ability stays active until that has played; without one it ends at
  // once.
  if (PlayEndAnimations(frame, a, entity, 0)) {
    a.State = AbilityState::Ending;
  } else {
    OnAbilityEnd(frame, a, entity);
  }
}

}  // namespace

// ---------------------------------------------------------------- the ability

bool Abilities::IsActive(const UnitBehavior_Ability& a) {
  // Idle and Disabled are the states left out, so code that acts on active abilities does not wake
  // a disabled one.
  return a.State == AbilityState::WaitingForIdleStart || a.State == AbilityState::Starting ||
         a.State == AbilityState::Running || a.State == AbilityState::Ending;
}

void Abilities::ResetCooldown(UnitBehavior_Ability& a) { a.RemainingCooldown = a.Cooldown; }

// Speeds below 1 divide instead of multiplying, so time slows gently and never stops: speed 2
// doubles the step, 0.5 gives 1 / 1.5, about 0.67 of it, and 0 gives half. The divisor stays above
// 1, and the two formulas meet at speed 1.
FixedPoint Abilities::ScaleBySpeed(FixedPoint deltaTime, FixedPoint speed) {
  if (speed >= FixedPoint::OneValue()) return deltaTime * speed;
  return deltaTime / (FixedPoint::FromInt(2) - speed);
}

// Puts the ability into its starting state. It overwrites the four list handles without freeing
// them, so it must run once per ability until Deinitialize has released them.
void Abilities::Initialize(Frame& frame, EntityHandle entity, UnitBehavior_Ability& a) {
  a.Targets = frame.Heap().AllocateList<TargetPosition>(ListCapacity);
  a.TempTargets = frame.Heap().AllocateList<TargetPosition>(ListCapacity);
  a.CurrentAnimators = frame.Heap().AllocateList<EntityHandle>(ListCapacity);
  a.PerformTimeList = frame.Heap().AllocateList<FixedPoint>(ListCapacity);
  a.CurrentAnimatorIndex = 0;
  a.CurrentTargetIndex = 0;
  a.CastRequested = false;
  a.GlobalPerformCount = 0;
  a.RemainingCooldown = Has(a, EAbilityFlags::StartInCooldown) ? a.Cooldown : FixedPoint::Zero();
  a.CurrentLoop = 0;
  a.State = AbilityState::Idle;
  for (std::int32_t i = 0; i < CountOf(frame, a.ExtraConditions); ++i) {
    // Conditions and post-processing steps are stored by value: each is copied out, initialized
    // and written back, or its changes would be lost.
    AbilityCondition condition = ViewOf(frame, a.ExtraConditions)[i];
    AbilityConditions::Initialize(frame, entity, condition);
    Resolve(frame, a.ExtraConditions).Set(i, condition);
  }
  for (std::int32_t i = 0; i < CountOf(frame, a.TargetingPostProcessList); ++i) {
    TargetingPostProcessing step = ViewOf(frame, a.TargetingPostProcessList)[i];
    PostProcessing::Initialize(frame, step, entity);
    Resolve(frame, a.TargetingPostProcessList).Set(i, step);
  }
  if (a.HasProjectile) {
    ProjectileUtils::InitializeHeldSettings(frame, a.Projectile, entity);
  } else {
    ProjectileUtils::DropZeroHeldSettings(frame, a.Projectile);
  }
  TargetEffectUtils::InitializeList(frame, a.TargetEffects);
}

// Releases the nested data first and the ability's own lists last, because ClearPointers gives up
// the handles through which the nested data is reached.
void Abilities::Deinitialize(Frame& frame, UnitBehavior_Ability& a) {
  sim::Deinitialize(a.TargetingParams, frame);
  // The effects' own lists (their targeting, visual effects, a unit effect's pattern and sound)
  // and the held projectile's go with them; ClearPointers frees only the ability's lists.
  TargetEffectUtils::DeinitializeList(frame, a.TargetEffects);
  // Cleared so that ClearPointers does not meet the handle of a list that was dealt with just
  // above.
  a.TargetEffects.Handle = 0;
  ProjectileUtils::DeinitializeHeldSettings(frame, a.Projectile);
  a.ClearPointers(frame.Heap());
}

// Overlays configured values on the ability. Keys that are absent leave the present values, and an
// entity without a Unit is read at level 1.
void Abilities::Configure(Frame& frame, EntityHandle entity, UnitBehavior_Ability& a, const IConfiguration& configuration) {
  const Unit* unit = frame.Entities().TryGet<Unit>(entity);
  const std::int32_t level = unit != nullptr ? unit->Level : 1;
  const std::int32_t upgradeLevel = unit != nullptr ? unit->UpgradeLevel : 1;
  FixedPoint cooldown{};
  if (configuration.TryGetValue("cooldown", level, cooldown)) {
    a.Cooldown = cooldown;
    // A configured cooldown also restarts or clears the running one, so the value that Initialize
    // derived from the old cooldown does not linger.
    a.RemainingCooldown = Has(a, EAbilityFlags::StartInCooldown) ? cooldown : FixedPoint::Zero();
  }
  ReadByte(configuration, "loops", level, a.Loops);
  FixedPoint range{};
  if (configuration.TryGetValue("range", level, range)) {
    a.TargetingParams.Range = range;
    a.TargetPositionSettings.Range = range;
  }
  ReadByte(configuration, "fillTargets", level, a.TargetingParams.FillTargetCount);
  ReadByte(configuration, "maxTargets", level, a.TargetingParams.MaxTargetCount);
  ReadByte(configuration, "minTargets", level, a.TargetingParams.MinTargetCount);
  // Writes the same field as "fillTargets" and is read later, so it wins when both keys are
  // present.
  ReadByte(configuration, "bulletsCount", level, a.TargetingParams.FillTargetCount);
  bool disabled = false;
  if (configuration.TryGetValue("disabled", level, disabled)) a.IsDisabled = disabled;
  Read(configuration, "maxPerformCount", level, a.NumberOfUses);
  // Shares NumberOfUses with "maxPerformCount"; if both keys are present, this one takes effect.
  Read(configuration, "duration", level, a.NumberOfUses);
  Read(configuration, "durationAbility", level, a.Duration);
  if (a.IsTargetPath) {
    ReadByte(configuration, "pathTargetsCount", level, a.SourcePathSettings.TargetsCount);
    FixedPoint minDistance{};
    FixedPoint maxDistance{};
    // The distances are taken as a pair. A single one is ignored, so a new minimum is not combined
    // with an old maximum.
    if (configuration.TryGetValue("rndMinDistance", level, minDistance) &&
        configuration.TryGetValue("rndMaxDistance", level, maxDistance)) {
      a.SourcePathSettings.RandomOffsetMinDistance = minDistance;
      a.SourcePathSettings.RandomOffsetMaxDistance = maxDistance;
    }
  }
  if (a.TargetType == EAbilityTargetType::Path) {
    ReadByte(configuration, "extraNodesToTarget", level, a.TargetPathSettings.ExtraNodes);
    ReadByte(configuration, "extraConsecutiveNodes", level, a.TargetPathSettings.ExtraConsecutiveNodes);
  }
  if (a.HasProjectile) {
    // Works on a copy of the held settings, which has to be stored again for the configured
    // behaviour to count.
    ProjectileSettings projectile = ProjectileUtils::HeldSettings(frame, a.Projectile);
    ProjectileBehaviours::Configure(frame, projectile.Behaviour, entity, configuration, level, upgradeLevel);
    ProjectileUtils::SetHeldSettings(frame, a.Projectile, projectile);
  }
  TargetEffectUtils::ConfigureList(frame, a.TargetEffects, configuration, level, upgradeLevel);
  for (std::int32_t i = 0; i < CountOf(frame, a.ExtraConditions); ++i) {
    AbilityCondition condition = ViewOf(frame, a.ExtraConditions)[i];
    AbilityConditions::Configure(frame, entity, condition, configuration, level);
    Resolve(frame, a.ExtraConditions).Set(i, condition);
  }
  // Runs after the single keys above, so whatever it sets in TargetingParams replaces them.
  Configure(a.TargetingParams, frame, configuration, level, entity);
  for (std::int32_t i = 0; i < CountOf(frame, a.TargetingPostProcessList); ++i) {
    TargetingPostProcessing step = ViewOf(frame, a.TargetingPostProcessList)[i];
    PostProcessing::Configure(step, configuration, level);
    Resolve(frame, a.TargetingPostProcessList).Set(i, step);
  }
  for (std::int32_t i = 0; i < CountOf(frame, a.EventStart); ++i) {
    AbilityBehavior step = ViewOf(frame, a.EventStart)[i];
    AbilitySteps::Configure(frame, entity, step, configuration, level);
    Resolve(frame, a.EventStart).Set(i, step);
  }
}

// Advances the clocks by one tick without starting or ending anything. Abilities::Run compares
// against these clocks but does not move them.
void Abilities::Update(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity, Unit* unit) {
  auto& store = frame.Entities();
  // Nothing below changes the store: the stats are looked up once, for reading.
  const UnitStats* stats = std::as_const(store).TryGet<UnitStats>(entity);
  if (a.Type == EAbilityType::BasicAttack && (a.TargetType == EAbilityTargetType::Ranged || a.ForceObtainMainRange)) {
    if (unit == nullptr) unit = store.TryGet<Unit>(entity);
    if (unit != nullptr) {
      // RangeUtils::GetFinalRange with the stats at hand.
      FixedPoint range = a.TargetingParams.Range;
      if (stats != nullptr && store.Exists(entity)) range = range * FinalValueOf<EStatType::Range>(*stats);
      // Written before the check of the gameplay clock, so the unit's main range stays current
      // even while the timers stand still.
      unit->MainRange = range;
    }
  }
  if (!GameplayClockRuns(frame)) return;
  const FixedPoint dt = frame.DeltaTime();
  // Runs on plain frame time. Attack and skill speed shorten the cooldown but do not alter the
  // perform time of an ability without an animator.
  a.ElapsedTime = a.ElapsedTime + dt;
  FixedPoint step = dt;
  if (stats != nullptr) {
    step = ScaleBySpeed(dt, a.Type == EAbilityType::BasicAttack ? FinalValueOf<EStatType::AttackSpeed>(*stats)
                                                                : FinalValueOf<EStatType::SkillSpeed>(*stats));
  }
  // May fall below zero and is not clamped, so every test must ask for "at most zero" and not for
  // equality.
  a.RemainingCooldown = a.RemainingCooldown - step;
}

bool Abilities::DecideRunAlone(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity, bool& ran) {
  return DecideRunAlone(frame, a, entity, frame.Entities().Has<Unit>(entity) && Unit::IsStunned(frame, entity), ran);
}

// Answers the ticks that need no search and no running. True means the tick is settled, with ran
// set to false; false means the caller must go on to SearchAlone or RunFrom.
bool Abilities::DecideRunAlone(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity, bool stunned, bool& ran) {
  ran = false;
  if (a.IsDisabled || a.State == AbilityState::Disabled) return true;
  // An ability that needs a request waits here until it gets one. Once active it passes even
  // though the first hit clears the request, or it would stall in the middle of its cast.
  if (Has(a, EAbilityFlags::AutocastDisabled) && !a.CastRequested && !IsActive(a)) return true;
  if (a.UnlockableType == AbilityUnlockableType::Unlockable) return true;
  // Holds back active abilities as well: they keep their state and go on after the stun, although
  // Update still moves their timers.
  if (stunned) return true;
  const auto& store = frame.Entities();
  if (const Block* block = store.TryGet<Block>(entity)) {
    // A ranged basic attack pauses while its unit fights in melee; a new start waits while the
    // player walks the unit to a new post.
    if (block->IsFighting() && a.TargetType == EAbilityTargetType::Ranged && a.Type == EAbilityType::BasicAttack) {
      return true;
    }
    // Stops new starts of animated abilities only; one already active is carried through.
    if (block->IsMovingToIdleByUser() && a.Animation != AnimationType::None && !IsActive(a)) return true;
  }
  if (IsActive(a)) return false;
  // An idle ability still in cooldown does not start (StartAbility's first check).
  if (a.RemainingCooldown > FixedPoint::Zero()) {
    // Leaves the same bookkeeping that RunFrom writes when a start is refused by the cooldown, so
    // both ways look alike to readers of these fields.
    a.PreviousPerformCount = a.PerformCount;
    a.HasTarget = CountOf(frame, a.Targets) > 0;
    return true;
  }
  // Nor does one whose search waits for a tick of its parity: it finds no target, so StartAbility
  // clears both target lists and fails its condition.
  if (Has(a, EAbilityFlags::RunOnceAtATimeOnMap) || SearchesThisTick(frame, a, entity)) return false;
  a.PreviousPerformCount = a.PerformCount;
  // Abilities with the map-wide lock do not get here, because a start refused by that lock leaves
  // the target lists as they are.
  ClearList(frame, a.TempTargets);
  ClearList(frame, a.Targets);
  a.HasTarget = false;
  return true;
}

// Carries an idle ability through the search stage. Undecided means that nothing was done and
// RunFrom must do the whole start. Searched means that Targets is filled and RunFrom must continue
// from there. Decided means that the start was refused and the tick is over.
AloneRun Abilities::SearchAlone(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner, EntityHandle entity,
                                bool& ran) {
  if (IsActive(a) || !SearchesOnlyTheBoard(a)) return AloneRun::Undecided;
  std::int32_t targetCount = 0;
  if (StartSearch(frame, a, owner, entity, targetCount)) return AloneRun::Searched;
  // As Run ends a start the search refused.
  a.PreviousPerformCount = a.PerformCount;
  // A count of -1 means the start was refused before the search, so the targets still held from
  // earlier decide.
  a.HasTarget = (targetCount >= 0 ? targetCount : CountOf(frame, a.Targets)) > 0;
  ran = false;
  return AloneRun::Decided;
}

bool Abilities::Run(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner, EntityHandle entity, std::uint8_t level,
                    std::uint8_t upgradeLevel) {
  if (bool ran = false; DecideRunAlone(frame, a, entity, ran)) return ran;
  return RunFrom(frame, a, owner, entity, level, upgradeLevel, AloneRun::Undecided);
}

// Completes the tick after DecideRunAlone has let it through; the disabled, stun and request
// checks are not repeated. Passing Searched skips the search, so Targets must come from
// SearchAlone in the same tick.
bool Abilities::RunFrom(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner, EntityHandle entity,
                        std::uint8_t level, std::uint8_t upgradeLevel, AloneRun reached) {
  // Taken before any hit of this tick, so it can be compared with PerformCount afterwards.
  a.PreviousPerformCount = a.PerformCount;
  if (reached == AloneRun::Searched) {
    if (!StartAfterSearch(frame, a, entity)) {
      a.HasTarget = CountOf(frame, a.Targets) > 0;
      return false;
    }
  } else if (IsActive(a)) {
    // Targets come first, because the facing is worked out from them.
    UpdateTargets(frame, a, owner, entity);
    UpdateDirections(frame, a, entity);
  } else if (!StartAbility(frame, a, owner, entity)) {
    a.HasTarget = CountOf(frame, a.Targets) > 0;
    return false;
  }
  a.HasTarget = CountOf(frame, a.Targets) > 0;
  if (a.State == AbilityState::Starting) {
    // The perform phase waits for the slowest animator.
    if (!EveryAnimator(frame, a, [](const Animator& animator) { return animator.IsAnimationStartCompleted(); })) {
      return true;
    }
    // An ability that leaves Starting here performs from the next tick on, when UpdateTargets and
    // UpdateDirections have run for the new animation.
    StartRunning(frame, a, entity);
  } else if (a.State == AbilityState::Running) {
    PerformSection(frame, a, owner, entity, level, upgradeLevel);
  }
  // Tested separately from the branches above, so an ability that PerformSection has just moved to
  // Ending can finish in this same tick.
  if (a.State == AbilityState::Ending) {
    if (!EveryAnimator(frame, a, [](const Animator& animator) { return animator.IsAnimationCompleted(); })) return true;
    OnAbilityEnd(frame, a, entity);
  }
  return IsActive(a);
}

// Breaks the ability off without OnAbilityEnd, so its end steps and end animation do not run. The
// cooldown and the lifetime hit count stay as they are, and a disabled ability stays disabled.
void Abilities::StopRunning(Frame& frame, UnitBehavior_Ability& a, PlayerIndex, EntityHandle) {
  if (IsActive(a)) a.State = AbilityState::Idle;
  a.PerformCount = 0;
  a.CurrentLoop = 0;
  a.CurrentTargetIndex = 0;
  if (Has(a, EAbilityFlags::AutocastDisabled) && a.Loops != 0) a.CastRequested = false;
  ModifierSteps::DestroyAimMarkers(frame, a);
  ClearList(frame, a.AimTargetList);
  a.TargetedPosition = false;
}

// Plays the animation without changing the state; idle follows by itself through the flag.
void Abilities::PlayEndAnimation(Frame& frame, UnitBehavior_Ability& a, EntityHandle entity) {
  if (IsActive(a)) static_cast<void>(PlayEndAnimations(frame, a, entity, AnimatorPlayFlags::PlayIdleOnCompleted));
}

// Returns the handle of TempTargets, not a new list. The next call empties it, so StartSearch and
// UpdateTargets copy the result into Targets.
lockstep::ListPtr<TargetPosition> Abilities::FindTargets(Frame& frame, UnitBehavior_Ability& a, PlayerIndex owner,
                                                         EntityHandle entity) {
  ClearList(frame, a.TempTargets);
  if (a.TargetType == EAbilityTargetType::Self) {
    if (a.IsTargetPath) {
      AbilityTargets::FindPathTargetPositions(frame, a, owner, entity);
    } else {
      AddEntityTarget(frame, a.TempTargets, entity);
    }
    return a.TempTargets;
  }
  // An empty list on the wrong parity says nothing about whether targets exist.
  if (!SearchesThisTick(frame, a, entity)) return a.TempTargets;
  switch (a.TargetType) {
    case EAbilityTargetType::Position: AbilityTargets::GetPositionsInRange(frame, a, owner, entity); return a.TempTargets;
    case EAbilityTargetType::Path: AbilityTargets::FindPathPosition(frame, a, owner); return a.TempTargets;
    case EAbilityTargetType::Melee: {
      const auto& store = frame.Entities();
      const Block* block = store.TryGet<Block>(entity);
      if (block == nullptr) {
        lockstep::Log::Error("Entity {0} with melee ability needs to have a Block component.", entity.Index);
      }
      // Melee does not search: it takes the one target its Block is engaged with, provided that
      // target is in reach and still exists. Without a Block the error is logged and the list
      // stays empty.
      if (block != nullptr && block->IsInMeleeRange() && !block->IsDisabled && frame.Entities().Exists(block->Target)) {
        AddEntityTarget(frame, a.TempTargets, block->Target);
      }
      return a.TempTargets;
    }
    default: FindRangedTargets(frame, a, owner, entity); return a.TempTargets;
  }
}

// The count comes from the list passed in, while the minimum and the cooldown come from the
// ability.
bool Abilities::CheckCondition(Frame& frame, const UnitBehavior_Ability& a, lockstep::ListPtr<TargetPosition> targets) {
  return HoldsCondition(a, CountOf(frame, targets));
}

// Stops at the first condition that fails, so the ones after it are not evaluated in that tick.
bool Abilities::CheckExtraConditions(Frame& frame, EntityHandle entity, UnitBehavior_Ability& a) {
  for (std::int32_t i = 0; i < CountOf(frame, a.ExtraConditions); ++i) {
    AbilityCondition condition = ViewOf(frame, a.ExtraConditions)[i];
    const bool holds = AbilityConditions::Check(frame, entity, condition, a);
    lockstep::FrameList<AbilityCondition> list = Resolve(frame, a.ExtraConditions);
    // Written back before the verdict is used, so a failing condition keeps any state it changed.
    // The bound is tested because the check is handed the ability and could shorten the list.
    if (i < list.Count()) list.Set(i, condition);
    if (!holds) return false;
  }
  return true;
}

}  // namespace sim
