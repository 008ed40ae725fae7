/*
 * Runs the attack cycle of a unit that throws one projectile and waits for it to come back. Run
 * moves State from starting through running to ending and makes the throw; Update takes RunState
 * from there through the flight out, an optional wait at the target and the flight home. The two
 * meet in RunState and in Projectile, which names the thrown shot first and the returning one
 * later. Run ends the cycle once Update has set HasReturned, so both must be called for an attack
 * to finish. Initialize comes before either, as it makes the lists they read.
 */
#include "simulation/combat/ReturningProjectile.h"

#include "simulation/combat/Abilities.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/combat/ProjectileBehaviours.h"
#include "simulation/combat/AttackCycles.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/targeting/ModifierQueries.h"
#include "simulation/targeting/TargetConditionMethods.h"
#include "simulation/combat/UnitEventActions.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using lockstep::ListPtr;
using lockstep::PlayerIndex;
using namespace AttackCycles;

namespace {

using Attack = UnitBehavior_ProjectileWithReturn;
using RunState = ProjectileWithReturnState;

// Shared by the play calls here and by BeginRun, so the lead animator is treated alike through the
// whole cycle.
constexpr bool ClampLead = true;

// The one search used by the start, the running step and BeginRun, so they agree on what counts as
// a target.
ListPtr<TargetPosition> Find(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity) {
  return FindTargets(frame, a, owner, entity, EAbilityTargetType::Melee, a.OffsetPosition, true);
}

// An action may change the heap, so the list is viewed again on each pass and the element copied
// before it runs. The count is read again too, so the loop follows a list that grows or shrinks
// meanwhile.
void RunActions(Frame& frame, EntityHandle entity, ListPtr<UnitAbilities> actions) {
  for (std::int32_t i = 0; i < CountOf(frame, actions); ++i) {
    const UnitAbilities action = ViewOf(frame, actions)[i];
    UnitEventActions::Run(frame, entity, action);
  }
}

void OnAbilityEnd(Frame& frame, Attack& a) {
  a.State = AbilityState::Idle;
  ReturnAnimatorsToIdle(frame, a);
}

// False when no animator has an end animation. The caller must then finish the ability itself, as
// there is nothing to wait for.
bool PlayEnd(Frame& frame, Attack& a, EntityHandle entity) {
  const ANIMATION_NAME_ENUM end = AnimationSettingsExtensions::GetAbilityEnd(static_cast<std::int32_t>(a.Animation));
  return PlayOnAnimatorsThatHave(frame, a, entity, end, AnimatorPlayFlags::Restart, ClampLead);
}

// Breaks off the cycle at whatever point it has reached. Clearing RunState stops Update from
// sending a return flight. The cooldown is left as it is, so a throw already made still counts.
void Cancel(Frame& frame, Attack& a, EntityHandle entity) {
  a.State = AbilityState::Ending;
  a.RunState = RunState::None;
  if (!PlayEnd(frame, a, entity)) OnAbilityEnd(frame, a);
  const EntityHandle target = a.TargetPosition.Target;
  if (a.WaitUntilModifierRemoved && IsValid(a.TargetPosition, frame) && Exists(frame, target) &&
      frame.Entities().Has<Modifiers>(target) && ModifierQueries::HasModifier(frame, target, a.WaitUntilModifierRemovedId)) {
    // The modifier is found by its owner, the projectile, so it is removed before that entity is
    // destroyed.
    ModifierUtils::RemoveModifierByOwner(frame, target, a.Projectile);
  }
  // A projectile that has already gone (its own life ran out) is not destroyed a second time.
  if (Exists(frame, a.Projectile)) EntityExtensions::DestroyInstantly(a.Projectile, frame);
}

// The return flight's settings live out of line, the one element of their list; without it (a
// record never initialised) they are zero, as an unset in-place value was.
ProjectileSettings ReturnSettings(Frame& frame, const Attack& a) {
  if (CountOf(frame, a.Projectile_SettingsOnReturn) == 0) return ProjectileSettings{};
  return Resolve(frame, a.Projectile_SettingsOnReturn)[0];
}

// Sends a new projectile from the target's position back to where the unit stands now. Without a
// transform nothing changes, and Update comes here again next tick.
void SpawnReturn(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity) {
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(entity);
  if (transform == nullptr) return;
  // A fixed point: the returning projectile does not follow the unit afterwards.
  const TargetPosition home = CreateTargetPosition(transform->Position);
  // Level and upgrade level 1 keep the view from the settings, since SpawnProjectile swaps views
  // only at 2 and 3. From here on Projectile names the returning shot; the thrown one runs out its
  // own countdown. If no projectile could be made, the handle is None and Update's Returning case
  // takes it as already back.
  a.Projectile = ProjectileUtils::SpawnProjectile(frame, ReturnSettings(frame, a), owner, a.TargetPosition, home, entity,
                                                  1, 1, a.TargetEffectsOnReturn, a.TargetingParams, 0);
  a.RunState = RunState::Returning;
}

// Needs at least one entry in Targets, which RunningStep checks just before; only the first is
// thrown at.
void Throw(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity, std::uint8_t level, std::uint8_t upgradeLevel) {
  const EntityHandle lead = LeadAnimator(frame, a);
  // With a lead animator the shot leaves from that entity, and SpawnProjectile takes facing and
  // stats from it too.
  const EntityHandle source = lead.IsValid() ? lead : entity;
  const TargetPosition from = CreateTargetPosition(frame, source, EAttachPoint::Attack, FixedVector3{});
  a.TargetPosition = Resolve(frame, a.Targets)[0];
  a.Projectile = ProjectileUtils::SpawnProjectile(frame, ProjectileUtils::HeldSettings(frame, a.Projectile_Settings), owner, from, a.TargetPosition, source, level,
                                                  upgradeLevel, a.TargetEffects, a.TargetingParams, 0);
  RaiseAbilityRun(frame, entity, a.TargetingParams.Range);
  if (const StoreProjectiles* stock = frame.Entities().TryGet<StoreProjectiles>(entity)) ClearList(frame, stock->Projectiles);
  RunActions(frame, entity, a.EventOnPerform);
  // The cooldown starts at the throw, not when the projectile is back, so the time in flight
  // counts towards it.
  a.RemainingCooldown = a.Cooldown;
}

// Zeroing PerformCount allows the next throw. ElapsedTime is the clock for a unit without a lead
// animator, so it restarts together with the animation.
void StartPerform(Frame& frame, Attack& a, EntityHandle entity) {
  a.PerformCount = 0;
  a.ElapsedTime = FixedPoint::Zero();
  PlayOnEveryAnimator(frame, a, entity, AnimationSettingsExtensions::GetAbilityEnum(a.Animation), AnimatorPlayFlags::Restart,
                      ClampLead);
}

void BeginRunning(Frame& frame, Attack& a, EntityHandle entity) {
  a.State = AbilityState::Running;
  a.RunState = RunState::Ready;
  a.CurrentTargetIndex = 0;
  StartPerform(frame, a, entity);
}

// Refuses without touching State while the cooldown runs or when too few targets are found.
bool StartAbility(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity) {
  if (a.RemainingCooldown > FixedPoint::Zero()) return false;
  CopyInto(frame, Find(frame, a, owner, entity), a.Targets);
  const std::int32_t count = CountOf(frame, a.Targets);
  if (count == 0) return false;
  // With a minimum of 3, two targets found are refused. Targeting that uses crowds skips this
  // count.
  if (HasFlag(a.TargetingParams.Flags, ETargetingFlags::HasMinTargetCount) && !a.TargetingParams.UseCrowds &&
      count < a.TargetingParams.MinTargetCount) {
    return false;
  }
  ChooseAnimators(frame, a, entity);
  a.State = AbilityState::Starting;
  const ANIMATION_NAME_ENUM start = AnimationSettingsExtensions::GetAbilityStart(static_cast<std::int32_t>(a.Animation));
  // Without a start animation there is nothing to wait for, so the ability is running at once.
  if (!PlayOnAnimatorsThatHave(frame, a, entity, start, AnimatorPlayFlags::Restart, ClampLead)) BeginRunning(frame, a, entity);
  if (a.TargetingParams.RangeType == ERangeType::OpponentSide) LockOpponentSideTargets(frame, a.Targets);
  return true;
}

// The Running step; false when the cycle was cancelled.
bool RunningStep(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity, std::uint8_t level,
                 std::uint8_t upgradeLevel) {
  const EntityHandle lead = LeadAnimator(frame, a);
  const Animator* leadAnimator = AnimatorOf(frame, lead);
  // The lead animator's own time decides when there is one, so the throw matches the animation;
  // otherwise the elapsed time does.
  const bool throwMoment =
      leadAnimator != nullptr ? leadAnimator->CurrentTime >= a.PerformTime : a.ElapsedTime >= a.PerformTime;
  // Searches anew at every step, during the flight as well. The shot is not affected, since it
  // follows TargetPosition, which Throw copied out of this list.
  CopyInto(frame, Find(frame, a, owner, entity), a.Targets);
  switch (a.RunState) {
    case RunState::Ready:
    case RunState::TargetFound:
      if (CountOf(frame, a.Targets) == 0) {
        Cancel(frame, a, entity);
        return false;
      }
      // Happens once per run. The code goes straight on to the throw check, so a PerformTime of 0
      // throws in this same call.
      if (a.RunState == RunState::Ready) {
        PlayOnEveryAnimator(frame, a, entity, AnimationSettingsExtensions::GetAbilityEnum(a.Animation),
                            AnimatorPlayFlags::Restart, ClampLead);
        a.RunState = RunState::TargetFound;
      }
      // PerformCount limits the run to a single throw.
      if (a.PerformCount == 0 && throwMoment) {
        Throw(frame, a, owner, entity, level, upgradeLevel);
        a.RunState = RunState::Traveling;
        a.PerformCount = static_cast<std::uint8_t>(a.PerformCount + 1);
      }
      return true;
    // The projectile is back, but the ability ends only when the lead's animation has finished
    // too. Without a lead animator the test is the one used for the throw.
    case RunState::HasReturned: {
      const bool done = leadAnimator != nullptr ? leadAnimator->IsAnimationCompleted() : a.ElapsedTime >= a.PerformTime;
      if (!done) return true;
      if (PlayEnd(frame, a, entity)) {
        a.State = AbilityState::Ending;
      } else {
        OnAbilityEnd(frame, a);
      }
      return true;
    }
    // During the flight and the wait there is nothing to do here; Update moves RunState on.
    default: return true;
  }
}

}  // namespace

// Prepares the lists and both sets of projectile settings. The return settings are changed as a
// copy, so they have to be written back into their list.
void ReturningProjectile::Initialize(Frame& frame, EntityHandle entity, Attack& a) {
  AllocateLists(frame, a);
  a.State = AbilityState::Idle;
  InitializeConditions(frame, entity, a.ExtraConditions);
  ProjectileUtils::InitializeHeldSettings(frame, a.Projectile_Settings, entity);
  // A record made in code rather than materialised gets its zeroed return settings here.
  if (a.Projectile_SettingsOnReturn.IsNone()) a.Projectile_SettingsOnReturn = frame.Heap().AllocateList<ProjectileSettings>(1);
  // A newly allocated list is still empty, and the code below reads element 0.
  if (CountOf(frame, a.Projectile_SettingsOnReturn) == 0) AddTo(frame, a.Projectile_SettingsOnReturn, ProjectileSettings{});
  auto onReturn = Resolve(frame, a.Projectile_SettingsOnReturn);
  ProjectileSettings settings = onReturn[0];
  ProjectileUtils::InitializeSettings(frame, settings, entity);
  onReturn.Set(0, settings);
}

void ReturningProjectile::Deinitialize(Frame& frame, Attack& a) {
  FreeCommonLists(frame, a);
  TargetEffectUtils::DeinitializeList(frame, a.TargetEffects);
  a.TargetEffects.Handle = 0;
  TargetEffectUtils::DeinitializeList(frame, a.TargetEffectsOnReturn);
  a.TargetEffectsOnReturn.Handle = 0;
  FreeList(frame, a.ExtraConditions);
  FreeList(frame, a.EventOnPerform);
  FreeList(frame, a.EventOnEnd);
  sim::Deinitialize(a.TargetingParams, frame);
  ProjectileUtils::DeinitializeHeldSettings(frame, a.Projectile_Settings);
  // What the settings own is freed through a copy before their list goes, as the handles are out
  // of reach afterwards.
  if (CountOf(frame, a.Projectile_SettingsOnReturn) > 0) {
    ProjectileSettings settings = Resolve(frame, a.Projectile_SettingsOnReturn)[0];
    ProjectileUtils::DeinitializeSettings(frame, settings);
  }
  FreeList(frame, a.Projectile_SettingsOnReturn);
}

void ReturningProjectile::Configure(Frame& frame, EntityHandle entity, Attack& a, const IConfiguration& configuration) {
  ConfigureCommon(frame, entity, a, configuration);
}

// Follows the projectile after the throw. A stun cancels the cycle in every phase handled here
// except Returning, where the shot is left to fly home.
void ReturningProjectile::Update(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity) {
  TickClocks(frame, a, entity);
  auto& store = frame.Entities();
  switch (a.RunState) {
    case RunState::Traveling: {
      Update(a.TargetPosition, frame);
      if (IsStunned(frame, entity)) {
        Cancel(frame, a, entity);
        return;
      }
      // A thrown projectile that vanished on its way still gets a return flight, from the target
      // position refreshed above.
      if (!Exists(frame, a.Projectile)) {
        SpawnReturn(frame, a, owner, entity);
        return;
      }
      Projectile* thrown = store.TryGet<Projectile>(a.Projectile);
      if (thrown == nullptr) return;
      // Passes on the position refreshed this tick, so the shot keeps following a moving target.
      thrown->TargetPosition = a.TargetPosition;
      if (!thrown->HasReachedDestination) return;
      if (a.WaitUntilModifierRemoved) {
        a.RunState = RunState::TargetReached;
      } else {
        SpawnReturn(frame, a, owner, entity);
      }
      return;
    }
    case RunState::TargetReached: {
      if (IsStunned(frame, entity)) {
        Cancel(frame, a, entity);
        return;
      }
      const EntityHandle target = a.TargetPosition.Target;
      // The wait ends when the target loses the modifier or is gone. A target that still exists
      // has its position refreshed first; otherwise the return starts from the last one known.
      if (Exists(frame, target)) {
        if (store.Has<Modifiers>(target) && ModifierQueries::HasModifier(frame, target, a.WaitUntilModifierRemovedId)) return;
        Update(a.TargetPosition, frame);
      }
      SpawnReturn(frame, a, owner, entity);
      return;
    }
    case RunState::Returning: {
      // A returning projectile that is gone before it was seen to arrive has returned all the same.
      const Projectile* returning = Exists(frame, a.Projectile) ? store.TryGet<Projectile>(a.Projectile) : nullptr;
      if (returning == nullptr || returning->HasReachedDestination) a.RunState = RunState::HasReturned;
      return;
    }
    case RunState::HasReturned:
      if (IsStunned(frame, entity)) Cancel(frame, a, entity);
      return;
    default: return;
  }
}

// One step of the cycle; true while the ability is still active. A phase that completes falls
// through to the next, so starting, running and ending can follow one another in a single call.
bool ReturningProjectile::Run(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity, std::uint8_t level,
                              std::uint8_t upgradeLevel) {
  const auto find = [&] { return Find(frame, a, owner, entity); };
  if (!BeginRun(frame, a, entity, {.beforePerformOnly = true, .clampLead = ClampLead}, find,
                [&] { return StartAbility(frame, a, owner, entity); })) {
    return false;
  }
  if (a.State == AbilityState::Starting) {
    // Every animator has to finish its start animation; one that lags holds back the whole group.
    if (!EveryAnimator(frame, a, [](const Animator& animator) { return animator.IsAnimationStartCompleted(); })) return true;
    BeginRunning(frame, a, entity);
  }
  if (a.State == AbilityState::Running && !RunningStep(frame, a, owner, entity, level, upgradeLevel)) return false;
  AdvanceEnding(frame, a, [&] { OnAbilityEnd(frame, a); });
  return IsActive(a);
}

// The end actions run even if the ability was not active. Unlike Cancel, this leaves a projectile
// in flight alone and does not change the cooldown.
void ReturningProjectile::StopRunning(Frame& frame, Attack& a, EntityHandle entity) {
  if (IsActive(a)) a.State = AbilityState::Idle;
  a.PerformCount = 0;
  a.CurrentTargetIndex = 0;
  RunActions(frame, entity, a.EventOnEnd);
}

}  // namespace sim
