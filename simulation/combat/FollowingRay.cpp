/*
 * Runs an attack that holds rays on its targets, as a cycle of Idle, Starting, Running and Ending
 * kept in the attack's State. Run drives the first part: it starts the attack, casts the rays when
 * the start animation reaches its event, then makes one pass over them per call. When no unmarked
 * ray is left, that pass switches to Ending, and Update finishes the cycle by clearing the
 * remaining rays and going back to Idle. RayList and VisualEffectsEntities are shared by all these
 * steps, and a ray's effects are taken out of the second before its entity goes. Stopping or
 * upgrading skips Ending and destroys everything at once.
 */
#include "simulation/combat/FollowingRay.h"

#include <cstring>

#include "simulation/combat/Abilities.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/combat/ProjectileBehaviours.h"
#include "simulation/combat/AttackCycles.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/targeting/TargetConditionMethods.h"
#include "simulation/combat/UnitEventActions.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::ListPtr;
using lockstep::PlayerIndex;
using namespace AttackCycles;

namespace {

using Attack = UnitBehavior_RayFollow;

// One value for BeginRun and for the start and end animations, so that they treat the lead
// animator alike.
constexpr bool ClampLead = false;

ListPtr<TargetPosition> Find(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity) {
  return FindTargets(frame, a, owner, entity, a.TargetType);
}

// Entering a state also resets what belongs to it. Running restarts ElapsedTime, so permanence
// steps are timed from the cast and not from the start animation. Idle clears the counters and
// strips the RayPermanence modifiers from the unit, which is why every way out of the attack
// passes through here with Idle.
void SetState(Frame& frame, Attack& a, EntityHandle entity, AbilityState state) {
  a.State = state;
  if (state == AbilityState::Running) a.ElapsedTime = FixedPoint::Zero();
  if (state == AbilityState::Starting) a.PlayedEndAnimation = false;
  if (state != AbilityState::Idle) return;
  a.PerformCount = 0;
  a.CurrentTargetIndex = 0;
  a.TargetedPosition = false;
  a.Performed = false;
  a.CurrentPermanenceID = 0;
  a.ElapsedTime = FixedPoint::Zero();
  if (frame.Entities().Has<Modifiers>(entity)) ModifierUtils::RemoveModifiersWithFlag(frame, entity, ModifierFlags::RayPermanence);
}

void OnAbilityEnd(Frame& frame, Attack& a, EntityHandle entity) {
  SetState(frame, a, entity, AbilityState::Idle);
  ReturnAnimatorsToIdle(frame, a);
}

// The list holds the effects of all rays together, so a ray's own are found by comparing with its
// two handles. Effects of other rays, and entries that no longer exist as visual effects, are
// stepped over and stay in the list.
void RemoveVfxsFromRay(Frame& frame, Attack& a, const Ray& ray) {
  if (a.VisualEffectsEntities.IsNone()) return;
  for (std::int32_t i = 0; i < CountOf(frame, a.VisualEffectsEntities);) {
    const EntityHandle effect = ViewOf(frame, a.VisualEffectsEntities)[i];
    const bool ours = effect == ray.OriginVisualEffect || effect == ray.PointerVisualEffect;
    if (!ours || !Exists(frame, effect) || !frame.Entities().Has<VisualEffect>(effect)) {
      ++i;
      continue;
    }
    VisualEffectUtils::PlayExit(frame, effect);
    // The index does not advance, because another entry may now stand in this slot.
    Resolve(frame, a.VisualEffectsEntities).RemoveAt(i);
  }
}

void DestroyRayEntity(Frame& frame, EntityHandle entity) {
  if (Exists(frame, entity)) frame.Entities().Destroy(entity);
}

// A ray counts as marked while its entity plays ENDABILITY1; the animation itself is the mark. A
// ray without an animator is therefore never marked, and OnRayDestroyed removes it at once
// instead.
bool IsMarked(Frame& frame, const Ray& ray) {
  const Animator* animator = AnimatorOf(frame, ray.Entity);
  return animator != nullptr && animator->IsPlaying(frame, ANIMATION_NAME_ENUM::ENDABILITY1);
}

// The ray at `index` ends: its effects exit, its end animation plays, and once that has completed
// it is removed and destroyed. A ray without an end animation (or whose entity is gone) goes at
// once. True when it was removed.
bool OnRayDestroyed(Frame& frame, Attack& a, std::int32_t index) {
  // Taken as a copy, so the entity handle is still at hand after the entry has been removed from
  // the list.
  const Ray ray = Resolve(frame, a.RayList)[index];
  RemoveVfxsFromRay(frame, a, ray);
  Animator* animator = AnimatorOf(frame, ray.Entity);
  if (animator != nullptr && animator->HasAnimation(frame, ANIMATION_NAME_ENUM::ENDABILITY1)) {
    animator->PlayAnimation(frame, ANIMATION_NAME_ENUM::ENDABILITY1, 0, 0);
    // The animator is looked up again after the play call, so the older pointer is not relied on.
    // While the animation is unfinished the ray stays listed and the caller has to come back on a
    // later pass.
    animator = AnimatorOf(frame, ray.Entity);
    if (animator != nullptr && !animator->IsAnimationCompleted()) return false;
  }
  Resolve(frame, a.RayList).RemoveAt(index);
  DestroyRayEntity(frame, ray.Entity);
  return true;
}

// Does not wait for end animations: entities go through DestroyInstantly, where a normally ending
// ray uses Destroy. The list is emptied only after the loop, so indices stay valid throughout.
void DestroyEveryRay(Frame& frame, Attack& a) {
  for (std::int32_t i = 0; i < CountOf(frame, a.RayList); ++i) {
    const Ray ray = ViewOf(frame, a.RayList)[i];
    RemoveVfxsFromRay(frame, a, ray);
    if (Exists(frame, ray.Entity)) frame.Entities().DestroyInstantly(ray.Entity);
  }
  ClearList(frame, a.RayList);
}

bool CheckExtraConditions(Frame& frame, Attack& a, EntityHandle entity) {
  for (std::int32_t i = 0; i < CountOf(frame, a.ExtraConditions); ++i) {
    // Check works on a local copy, which is written back even when the condition fails, so a
    // change made to it is kept. The bounds test covers a list that became shorter during the
    // check. The first failure ends the loop, and later conditions are not checked on this
    // attempt.
    AbilityCondition condition = ViewOf(frame, a.ExtraConditions)[i];
    const bool holds = AbilityConditions::Check(frame, entity, condition);
    if (i < CountOf(frame, a.ExtraConditions)) Resolve(frame, a.ExtraConditions).Set(i, condition);
    if (!holds) return false;
  }
  return true;
}

bool StartAbility(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity) {
  // The cooldown is tested first, so no target search is made while it is running.
  if (a.RemainingCooldown > FixedPoint::Zero()) return false;
  // Targets is replaced before the tests below, so a refused start still leaves the newest search
  // result in it.
  CopyInto(frame, Find(frame, a, owner, entity), a.Targets);
  const std::int32_t count = CountOf(frame, a.Targets);
  // An empty result is refused even when MinTargetCount is 0. With a minimum of 2, one target is
  // refused and two are accepted. The extra conditions are evaluated first, whatever the count.
  if (!CheckExtraConditions(frame, a, entity) || count == 0 || count < a.TargetingParams.MinTargetCount) return false;
  a.RemainingCooldown = a.Cooldown;
  ChooseAnimators(frame, a, entity);
  a.CurrentTargetIndex = 0;
  a.PerformCount = 0;
  a.ElapsedTime = FixedPoint::Zero();
  PlayOnEveryAnimator(frame, a, entity,
                      AnimationSettingsExtensions::GetAbilityStart(static_cast<std::int32_t>(a.Animation)), 0, ClampLead);
  SetState(frame, a, entity, AbilityState::Starting);
  // Events run after the state is Starting, so an action that looks at the attack finds it already
  // under way. The count is read again on each turn in case an action changes the list.
  for (std::int32_t i = 0; i < CountOf(frame, a.EventOnStart); ++i) {
    const UnitAbilities action = ViewOf(frame, a.EventOnStart)[i];
    UnitEventActions::Run(frame, entity, action);
  }
  return true;
}

void CastRay(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle lead, const TargetPosition& target,
             std::uint8_t level, std::uint8_t upgradeLevel) {
  auto& store = frame.Entities();
  const ProjectileSettings settings = ProjectileUtils::HeldSettings(frame, a.Projectile_Settings);
  const TargetPosition from = CreateTargetPosition(frame, lead, settings.SourceAttachPoint, FixedVector3{});
  const EntityHandle projectile = ProjectileUtils::SpawnProjectile(frame, settings, owner, from, target, lead,
                                                                   level, upgradeLevel, a.TargetEffects, a.TargetingParams, 0);
  // The projectile only carries the ray and its target; with its hits disabled, damage comes from
  // the ticks in RayPass.
  if (Projectile* component = Exists(frame, projectile) ? store.TryGet<Projectile>(projectile) : nullptr) {
    component->hitDisabled = true;
  }
  Ray ray{};
  ray.MarkedToBeDestroyed = false;
  ray.Entity = projectile;
  ray.OriginVisualEffect = EntityHandle::None;
  ray.PointerVisualEffect = EntityHandle::None;
  if (CountOf(frame, a.VisualEffects) > 0) {
    TargetPosition empty;
    // Clears the padding bytes as well as the fields. The target entity itself is passed
    // separately, in .target.
    std::memset(static_cast<void*>(&empty), 0, sizeof empty);
    // keepList makes the call hand back the list of spawned entities, which then belongs to this
    // function and is freed below.
    ListPtr<EntityHandle> spawned =
        VisualEffectUtils::SpawnVisualEffects(frame, a.VisualEffects,
                                              {.source = lead,
                                               .attachPoint = EAttachPoint::Attack,
                                               .target = target.Target,
                                               .keepList = true,
                                               .targetPosition = empty});
    for (std::int32_t i = 0; i < CountOf(frame, spawned); ++i) {
      const EntityHandle effect = ViewOf(frame, spawned)[i];
      AddTo(frame, a.VisualEffectsEntities, effect);
      const VisualEffect* component = Exists(frame, effect) ? store.TryGet<VisualEffect>(effect) : nullptr;
      if (component == nullptr) continue;
      (component->FollowTarget ? ray.PointerVisualEffect : ray.OriginVisualEffect) = effect;
    }
    FreeList(frame, spawned);
  }
  AddTo(frame, a.RayList, ray);
}

// At the start animation's event: one ray per target up to MaxTargetCount. True once cast.
bool Cast(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity, std::uint8_t level, std::uint8_t upgradeLevel) {
  a.Performed = false;
  // Each animator that exists must have reached its event time. One without a next event is
  // measured against the PerformTime already stored. Returning false leaves the state at Starting,
  // so the next Run tries again; for example, an event at 0.4 holds the cast back while
  // ElapsedTime is 0.3. Without animators the cast happens at once.
  for (std::int32_t i = 0; i < CountOf(frame, a.CurrentAnimators); ++i) {
    const Animator* animator = AnimatorOf(frame, ViewOf(frame, a.CurrentAnimators)[i]);
    if (animator == nullptr) continue;
    FixedPoint time{};
    if (animator->TryGetNextEventTime(frame, time)) a.PerformTime = time;
    if (a.ElapsedTime < a.PerformTime) return false;
  }
  const EntityHandle leadAnimator = LeadAnimator(frame, a);
  // Rays leave from the lead animator, or from the unit itself when it has none.
  const EntityHandle lead = leadAnimator.IsValid() ? leadAnimator : entity;
  ClearList(frame, a.RayList);
  std::int32_t made = 0;
  // With five targets and a MaxTargetCount of 3, the first three in the list get a ray.
  for (std::int32_t i = 0; i < CountOf(frame, a.Targets) && made < a.TargetingParams.MaxTargetCount; ++i, ++made) {
    CastRay(frame, a, owner, lead, Resolve(frame, a.Targets)[i], level, upgradeLevel);
  }
  if (a.HasSfxSpawn) PlaySfxAtUnit(frame, entity, a.SfxOnSpawn);
  RaiseAbilityRun(frame, entity, a.TargetingParams.Range);
  a.CurrentRayCount = 0;
  // Set again here although StartAbility already did so, which makes the full cooldown count from
  // the cast.
  a.RemainingCooldown = a.Cooldown;
  a.CastRequested = false;
  a.PerformCount = static_cast<std::uint8_t>(a.PerformCount + 1);
  SetState(frame, a, entity, AbilityState::Running);
  return true;
}

// Climbs the steps the attack has held long enough for. With IDs 1 and 2 reached at 2 and 4
// seconds, step 1 applies at 2 and step 2 at 4, each once, because CurrentPermanenceID remembers
// the highest applied. When both are due in one pass, they apply in list order; a lower ID listed
// after a higher one is skipped.
void ApplyPermanence(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity) {
  for (std::int32_t i = 0; i < CountOf(frame, a.PermanenceTargetEffects); ++i) {
    const OnRayPermanenceTargetEffect step = ViewOf(frame, a.PermanenceTargetEffects)[i];
    if (step.permanenceEffectID <= a.CurrentPermanenceID || a.ElapsedTime < step.TimeToAchieve) continue;
    for (std::int32_t r = 0; r < CountOf(frame, a.RayList); ++r) {
      const Ray ray = ViewOf(frame, a.RayList)[r];
      if (IsMarked(frame, ray)) continue;
      if (Animator* animator = AnimatorOf(frame, ray.Entity)) animator->UpdateSettings(frame, ray.Entity, step.RayAnimationSettings);
    }
    if (frame.Entities().Has<Modifiers>(entity)) {
      // The previous step's modifiers go before the new effects are applied, so steps replace each
      // other instead of adding up. In the other order the new ones carrying this flag would be
      // removed too.
      ModifierUtils::RemoveModifiersWithFlag(frame, entity, ModifierFlags::RayPermanence);
    }
    TargetEffectUtils::ApplyEffects(frame, step.OnPermanenceEffect, owner, entity,
                                    CreateTargetPosition(frame, entity, EAttachPoint::Floor, FixedVector3{}),
                                    EDamageRangeType::None, FixedPoint::Zero(), ERangeType::FiniteRange);
    a.CurrentPermanenceID = step.permanenceEffectID;
  }
}

void RayPass(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity) {
  auto& store = frame.Entities();
  a.ElapsedTickTime = a.ElapsedTickTime + frame.DeltaTime();
  const bool hasStats = store.Has<UnitStats>(entity);
  // With two or more rays, damage is changed by MultipleRayDamagePercentage for the length of this
  // pass only. It has to be in place before the effects below are applied, and it is taken off
  // again after the loop.
  if (hasStats && CountOf(frame, a.RayList) >= 2) {
    store.Get<UnitStats>(entity).AddModifier(frame, EStatType::Damage, entity, FixedPoint::Zero(), a.MultipleRayDamagePercentage);
  }
  bool ticked = false;
  const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
  const FixedVector2 centre = transform != nullptr ? FixedVector2{transform->Position.X, transform->Position.Y} : FixedVector2{};
  for (std::int32_t i = 0; i < CountOf(frame, a.RayList);) {
    const Ray ray = ViewOf(frame, a.RayList)[i];
    const bool marked = IsMarked(frame, ray);
    const Projectile* projectile = Exists(frame, ray.Entity) ? store.TryGet<Projectile>(ray.Entity) : nullptr;
    const EntityHandle target = projectile != nullptr ? projectile->TargetPosition.Target : EntityHandle::None;
    // A ray holds only while its projectile and target exist and the target lies between
    // MinDistance and Range of the unit, measured on X and Y alone.
    bool inReach = Exists(frame, target) && store.Has<VeyTransform>(target);
    if (inReach) {
      const FixedVector3 at = store.Get<VeyTransform>(target).Position;
      inReach = TargetSearcher::IsInRange(centre, FixedVector2{at.X, at.Y}, a.TargetingParams.Range,
                                          a.TargetingParams.MinDistance, FixedVector2{});
    }
    if (marked || !inReach) {
      // A removed ray frees its slot for another, so the index moves on only when the ray is still
      // playing its end.
      if (!OnRayDestroyed(frame, a, i)) ++i;
      continue;
    }
    if (a.ElapsedTickTime >= a.TickTime) {
      // The projectile is not null here: without one the target would be None and the ray would
      // have ended above.
      const TargetPosition aimed = projectile->TargetPosition;
      TargetEffectUtils::ApplyEffects(frame, a.TargetEffects, owner, entity, aimed, EDamageRangeType::None, FixedPoint::Zero(),
                                      ERangeType::FiniteRange);
      ticked = true;
    }
    ++i;
  }
  // Reset after the loop, so all held rays tick in the same pass. If the time was up but no ray
  // ticked, the clock keeps its value and the next ray in reach ticks at once.
  if (ticked) a.ElapsedTickTime = FixedPoint::Zero();
  if (store.Has<UnitStats>(entity)) store.Get<UnitStats>(entity).RemoveModifier(frame, EStatType::Damage, entity);
  if (!a.PermanenceTargetEffects.IsNone()) ApplyPermanence(frame, a, owner, entity);
  // An empty list also leaves this true, so the attack ends when the last ray was removed as well
  // as when all that remain are playing their end.
  bool allMarked = true;
  for (std::int32_t i = 0; i < CountOf(frame, a.RayList); ++i) allMarked = allMarked && IsMarked(frame, ViewOf(frame, a.RayList)[i]);
  if (allMarked) a.State = AbilityState::Ending;
}

// A step takes the value whose key equals its own Name: one named timeToAchieve2 ignores
// timeToAchieve1. A step with another name, or a key absent from the configuration, keeps its
// present time.
void ConfigureStep(OnRayPermanenceTargetEffect& step, const IConfiguration& configuration, std::int32_t level) {
  for (const std::string_view key : {std::string_view{"timeToAchieve1"}, std::string_view{"timeToAchieve2"}}) {
    FixedPoint value{};
    if (configuration.TryGetValue(key, level, value) && step.Name.Equals(Utf8String16::FromString(key))) {
      step.TimeToAchieve = value;
    }
  }
}

}  // namespace

// The lists are allocated before SetState and the cast use them, and Deinitialize frees them
// again.
void FollowingRay::Initialize(Frame& frame, EntityHandle entity, Attack& a) {
  AllocateLists(frame, a);
  a.RayList = frame.Heap().AllocateList<Ray>(ListCapacity);
  a.VisualEffectsEntities = frame.Heap().AllocateList<EntityHandle>(ListCapacity);
  a.CastRequested = false;
  SetState(frame, a, entity, AbilityState::Idle);
  InitializeConditions(frame, entity, a.ExtraConditions);
  TargetEffectUtils::InitializeList(frame, a.TargetEffects);
  for (std::int32_t i = 0; i < CountOf(frame, a.PermanenceTargetEffects); ++i) {
    TargetEffectUtils::InitializeList(frame, ViewOf(frame, a.PermanenceTargetEffects)[i].OnPermanenceEffect);
  }
  ProjectileUtils::InitializeHeldSettings(frame, a.Projectile_Settings, entity);
}

void FollowingRay::Deinitialize(Frame& frame, Attack& a) {
  FreeCommonLists(frame, a);
  FreeList(frame, a.RayList);
  FreeList(frame, a.VisualEffectsEntities);
  FreeList(frame, a.VfxTempList);
  TargetEffectUtils::DeinitializeList(frame, a.TargetEffects);
  a.TargetEffects.Handle = 0;
  // Each step holds the handle of its own effect list, so those lists are released before the step
  // list that stores the handles.
  for (std::int32_t i = 0; i < CountOf(frame, a.PermanenceTargetEffects); ++i) {
    OnRayPermanenceTargetEffect step = ViewOf(frame, a.PermanenceTargetEffects)[i];
    TargetEffectUtils::DeinitializeList(frame, step.OnPermanenceEffect);
  }
  FreeList(frame, a.PermanenceTargetEffects);
  FreeList(frame, a.VisualEffects);
  FreeList(frame, a.ExtraConditions);
  FreeList(frame, a.EventOnStart);
  sim::Deinitialize(a.TargetingParams, frame);
  ProjectileUtils::DeinitializeHeldSettings(frame, a.Projectile_Settings);
}

void FollowingRay::Configure(Frame& frame, EntityHandle entity, Attack& a, const IConfiguration& configuration) {
  const std::int32_t level = LevelOf(frame, entity);
  Read(configuration, "tickTime", level, a.TickTime);
  Read(configuration, "multipleRayDamagePercentageReduction", level, a.MultipleRayDamagePercentage);
  FixedPoint minTargets{};
  if (configuration.TryGetValue("minTargets", level, minTargets)) {
    // Only the low eight bits are kept, so 3 stays 3 and 256 would become 0.
    a.TargetingParams.MinTargetCount = static_cast<std::uint8_t>(minTargets.AsInt() & 0xFF);
  }
  bool disabled = false;
  if (configuration.TryGetValue("disabled", level, disabled)) a.IsDisabled = disabled;
  for (std::int32_t i = 0; i < CountOf(frame, a.PermanenceTargetEffects); ++i) {
    OnRayPermanenceTargetEffect step = ViewOf(frame, a.PermanenceTargetEffects)[i];
    ConfigureStep(step, configuration, level);
    TargetEffectUtils::ConfigureList(frame, step.OnPermanenceEffect, configuration, level);
    // The step was configured as a copy and takes effect only once it is stored back.
    Resolve(frame, a.PermanenceTargetEffects).Set(i, step);
  }
  ConfigureCommon(frame, entity, a, configuration);
}

// The clocks advance in every state; the rest is the Ending phase. Rays still playing their end
// remain listed, and each later call tries them again until the list is empty.
void FollowingRay::Update(Frame& frame, Attack& a, PlayerIndex, EntityHandle entity) {
  TickClocks(frame, a, entity);
  if (a.State != AbilityState::Ending) return;
  for (std::int32_t i = 0; i < CountOf(frame, a.RayList);) {
    if (!OnRayDestroyed(frame, a, i)) ++i;
  }
  const ANIMATION_NAME_ENUM end = AnimationSettingsExtensions::GetAbilityEnd(static_cast<std::int32_t>(a.Animation));
  // Tried on each call until it reports success, then not again in this cycle; SetState clears the
  // flag at the next start.
  if (!a.PlayedEndAnimation) {
    a.PlayedEndAnimation = PlayOnAnimatorsThatHave(frame, a, entity, end, 0, ClampLead);
  }
  if (CountOf(frame, a.RayList) == 0) OnAbilityEnd(frame, a, entity);
}

bool FollowingRay::Run(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity, std::uint8_t level,
                       std::uint8_t upgradeLevel) {
  const auto find = [&] { return Find(frame, a, owner, entity); };
  // BeginRun decides whether the attack may proceed and is given the search and the start as
  // callbacks. When it refuses, nothing below runs.
  if (!BeginRun(frame, a, entity, {.clampLead = ClampLead}, find, [&] { return StartAbility(frame, a, owner, entity); })) {
    return false;
  }
  if (a.State == AbilityState::Starting) {
    // The result is not needed, since Cast records success by moving to Running. The first ray
    // pass therefore comes with the next Run, not in the same call as the cast.
    static_cast<void>(Cast(frame, a, owner, entity, level, upgradeLevel));
  } else if (a.State == AbilityState::Running) {
    RayPass(frame, a, owner, entity);
  }
  return IsActive(a);
}

// Rays go first, then the state, which also drops the permanence modifiers. No end animation is
// played and Ending is never entered.
void FollowingRay::StopRunningImmediate(Frame& frame, Attack& a, EntityHandle entity) {
  DestroyEveryRay(frame, a);
  SetState(frame, a, entity, AbilityState::Idle);
}

void FollowingRay::OnTowerUpgrade(Frame& frame, Attack& a, EntityHandle entity) {
  ReturnAnimatorsToIdle(frame, a);
  StopRunningImmediate(frame, a, entity);
}

}  // namespace sim
