/*
 * Runs an attack that gathers projectiles while no enemy is near and lets them go together once
 * one is found. Run is the per-tick entry: it hands the start to StartAbility, then RunningStep
 * stores one ball or releases the stock, and EndCycle leads back to Idle. The stock is kept twice
 * and both sides must agree: the handles in the unit's StoreProjectiles list, and the
 * EnergyBallList slots counted by CurrentProjectileCount. Initialize has to come first, since it
 * allocates the lists that the other steps resolve.
 */
#include "simulation/combat/StoredProjectile.h"

#include "simulation/combat/Abilities.h"
#include "simulation/combat/ProjectileBehaviours.h"
#include "simulation/combat/AttackCycles.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/core/MathUtils.h"
#include "simulation/targeting/TargetConditionMethods.h"
#include "simulation/units/EntityExtensions.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using lockstep::ListPtr;
using lockstep::PlayerIndex;
using namespace AttackCycles;

namespace {

using Attack = UnitBehavior_StoreProjectiles;

constexpr bool ClampLead = true;

// The unit's stock list, allocated afresh when a death or a sale destroyed it.
ListPtr<EntityHandle> StockList(Frame& frame, EntityHandle entity, Attack& a) {
  // A unit without the component gets a none pointer, and its count stays as it is.
  StoreProjectiles* stock = frame.Entities().TryGet<StoreProjectiles>(entity);
  if (stock == nullptr) return ListPtr<EntityHandle>{};
  if (stock->Projectiles.IsNone()) {
    // The projectiles the slots named went with the stock.
    a.CurrentProjectileCount = 0;
    // The component is fetched again after the allocation, so the new handle is not written
    // through a pointer taken before the heap changed.
    const ListPtr<EntityHandle> list = frame.Heap().AllocateList<EntityHandle>(ListCapacity);
    frame.Entities().Get<StoreProjectiles>(entity).Projectiles = list;
  }
  return frame.Entities().Get<StoreProjectiles>(entity).Projectiles;
}

// The entity a shot leaves from: the lead animator when there is a valid one, else the unit
// itself.
EntityHandle SourceOf(Frame& frame, const Attack& a, EntityHandle entity) {
  const EntityHandle lead = LeadAnimator(frame, a);
  return lead.IsValid() ? lead : entity;
}

ListPtr<TargetEffect> ChooseEffects(Frame& frame, const Attack& a) {
  // Drawn on each call whatever the Chance is, so each choice uses up one random number. With a
  // Chance of 0.25, a draw of 0.2 or 0.25 picks ChanceTargetEffect and a draw of 0.3 picks
  // TargetEffects.
  const FixedPoint draw = MathUtils::GetRandomNumber(frame, FixedPoint::Zero(), FixedPoint::OneValue());
  return a.Chance >= draw ? a.ChanceTargetEffect : a.TargetEffects;
}

bool PerformMomentCome(Frame& frame, const Attack& a) {
  // The lead animator's clock decides when there is one, so the shot follows the animation.
  // ElapsedTime stands in when there is none.
  const Animator* lead = AnimatorOf(frame, LeadAnimator(frame, a));
  return lead != nullptr ? lead->CurrentTime >= a.PerformTime : a.ElapsedTime >= a.PerformTime;
}

bool LeadCompleted(Frame& frame, const Attack& a) {
  const Animator* lead = AnimatorOf(frame, LeadAnimator(frame, a));
  // Without an animator there is no animation to wait for, so the cycle counts as complete from
  // PerformTime on.
  return lead != nullptr ? lead->IsAnimationCompleted() : a.ElapsedTime >= a.PerformTime;
}

ListPtr<TargetPosition> Find(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity) {
  return FindTargets(frame, a, owner, entity, a.TargetType);
}

void OnAbilityEnd(Frame& frame, Attack& a) {
  // Idle ends the cycle but leaves the stock, the cooldown and RunState alone; StartAbility sets
  // RunState for the next cycle.
  a.State = AbilityState::Idle;
  ReturnAnimatorsToIdle(frame, a);
}

void PlayAttackAnimation(Frame& frame, Attack& a, EntityHandle entity) {
  PlayOnEveryAnimator(frame, a, entity, AnimationSettingsExtensions::GetAbilityEnum(a.Animation),
                      AnimatorPlayFlags::Restart, ClampLead);
}

void Store(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity, std::uint8_t level, std::uint8_t upgradeLevel) {
  // Fetched before the count is tested: StockList sets the count to zero when the stock was
  // destroyed, and testing first could refuse a ball although the slots are free again.
  const ListPtr<EntityHandle> stock = StockList(frame, entity, a);
  // A stock larger than the authored slots stores nothing more.
  if (a.CurrentProjectileCount < 0 || a.CurrentProjectileCount >= CountOf(frame, a.EnergyBallList)) return;
  const EntityHandle source = SourceOf(frame, a, entity);
  // A copy of the slot, written back by Set below once the projectile is spawned. The count is
  // also the index of the next free slot: with two balls stored, the third goes into slot 2.
  EnergyBall ball = ViewOf(frame, a.EnergyBallList)[a.CurrentProjectileCount];
  const FixedVector3 at = frame.Entities().Has<VeyTransform>(source) ? frame.Entities().Get<VeyTransform>(source).Position
                                                                     : FixedVector3{};
  // The hover point is the source's position plus the slot's own offset. A source without a
  // transform counts as standing at the zero vector.
  ball.ChargePosition = CreateTargetPosition(at + ball.Offset);
  // The effects are drawn when the ball is stored, not when it is released, so a ball carries its
  // choice for as long as it hovers.
  const ListPtr<TargetEffect> effects = ChooseEffects(frame, a);
  const TargetPosition from = CreateTargetPosition(frame, source, EAttachPoint::Attack, FixedVector3{});
  const EntityHandle projectile = ProjectileUtils::SpawnProjectile(frame, ProjectileUtils::HeldSettings(frame, a.Projectile_Settings), owner, from, ball.ChargePosition,
                                                                   source, level, upgradeLevel, effects, a.TargetingParams, 0);
  ball.ProjectileEntity = projectile;
  Resolve(frame, a.EnergyBallList).Set(a.CurrentProjectileCount, ball);
  // hitDisabled stays set until ReleaseStock clears it; without it a hovering ball could hit
  // before it was given a target. SourceEntity is set to the unit because the spawn may have been
  // given the lead animator as its source.
  if (Projectile* component = Exists(frame, projectile) ? frame.Entities().TryGet<Projectile>(projectile) : nullptr) {
    component->hitDisabled = true;
    component->SourceEntity = entity;
  }
  AddTo(frame, stock, projectile);
  a.CurrentProjectileCount += 1;
  // While there is room the attack goes back to Idle and has to be started again for the next
  // ball. The ball that fills the stock leaves the attack Running: with MaxProjectiles at 3, the
  // first two balls end in Idle and the third does not.
  if (a.CurrentProjectileCount < a.MaxProjectiles) a.State = AbilityState::Idle;
  a.RunState = StoreProjectileRunState::Storing;
  a.RemainingCooldown = a.Cooldown;
  if (a.HasSfxSpawn) PlaySfxAtUnit(frame, entity, a.SfxOnSpawn);
}

// Aims the stored balls at the first target; the second and later come faster. Balls that went
// with a destroyed stock are skipped. False when none was left to release.
bool ReleaseStock(Frame& frame, Attack& a, const TargetPosition& target) {
  auto& store = frame.Entities();
  TargetPosition aimed = target;
  // A target that still exists is aimed at through its present position and Target attach point.
  // One that is gone, or lacks either component, keeps the last known position it came with.
  if (Exists(frame, target.Target) && store.Has<VeyTransform>(target.Target) && store.Has<AttachPoints>(target.Target)) {
    aimed.LastKnownPosition =
        store.Get<VeyTransform>(target.Target).Position + store.Get<AttachPoints>(target.Target).GetOffset(EAttachPoint::Target);
  }
  const FixedPoint acceleration = ProjectileMovement::GetAcceleration(ProjectileUtils::HeldSettings(frame, a.Projectile_Settings).Movement);
  bool released = false;
  const std::int32_t slots = CountOf(frame, a.EnergyBallList);
  for (std::int32_t i = 0; i < a.CurrentProjectileCount && i < slots; ++i) {
    const EntityHandle ball = ViewOf(frame, a.EnergyBallList)[i].ProjectileEntity;
    Projectile* projectile = Exists(frame, ball) ? store.TryGet<Projectile>(ball) : nullptr;
    if (projectile == nullptr) continue;
    // Slot 0 keeps its own acceleration, which also keeps the division away from zero. The other
    // slots get 2/i of the settings' value: with 12 there, slot 1 gets 24, slot 2 gets 12 and slot
    // 3 gets 8.
    if (i >= 1) {
      ProjectileMovement::SetAcceleration(projectile->Movement, FixedPoint::FromInt(2) * FixedPoint::FromRaw(acceleration.Raw / i));
    }
    // The target is set before hits are enabled, so the ball cannot hit while it is still bound
    // for its charge position.
    ProjectileUtils::SetTarget(frame, *projectile, aimed, a.TargetingParams);
    projectile->hitDisabled = false;
    released = true;
  }
  return released;
}

void Release(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity, std::uint8_t level, std::uint8_t upgradeLevel) {
  // Needs at least one target, which RunningStep checks before it calls. The entry is copied out
  // before StockList may allocate on the heap.
  const TargetPosition target = Resolve(frame, a.Targets)[0];
  // Called before the count is read: for a destroyed stock it resets the count to zero, and the
  // release then fires a fresh projectile.
  const ListPtr<EntityHandle> stock = StockList(frame, entity, a);
  const bool released = a.CurrentProjectileCount >= 1 && ReleaseStock(frame, a, target);
  if (!released) {
    // An empty stock, or one whose balls were all destroyed, fires one fresh projectile.
    const EntityHandle source = SourceOf(frame, a, entity);
    const TargetPosition from = CreateTargetPosition(frame, source, EAttachPoint::Attack, FixedVector3{});
    const ListPtr<TargetEffect> effects = ChooseEffects(frame, a);
    static_cast<void>(ProjectileUtils::SpawnProjectile(frame, ProjectileUtils::HeldSettings(frame, a.Projectile_Settings), owner, from, target, source, level,
                                                       upgradeLevel, effects, a.TargetingParams, 0));
  }
  RaiseAbilityRun(frame, entity, a.TargetingParams.Range);
  // Released balls no longer belong to the stock. Left in the list, they would be killed in flight
  // by DestroyStock, or put back into slots by Initialize.
  ClearList(frame, stock);
  a.CurrentProjectileCount = 0;
  a.RemainingCooldown = a.Cooldown;
}

bool StartAbility(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity) {
  if (a.RemainingCooldown > FixedPoint::Zero()) return false;
  CopyInto(frame, Find(frame, a, owner, entity), a.Targets);
  a.RemainingCooldown = a.Cooldown;
  ChooseAnimators(frame, a, entity);
  a.State = AbilityState::Running;
  a.CurrentTargetIndex = 0;
  a.PerformCount = 0;
  a.ElapsedTime = FixedPoint::Zero();
  // A full stock with no target in reach has nothing to do, so no animation is played. Room for a
  // ball or a found target is enough to start it.
  if (a.CurrentProjectileCount < a.MaxProjectiles || CountOf(frame, a.Targets) > 0) PlayAttackAnimation(frame, a, entity);
  a.RunState = StoreProjectileRunState::Storing;
  a.RemainingCooldown = a.Cooldown;
  return true;
}

// The end animations, or the end of the cycle when no animator has one.
void EndCycle(Frame& frame, Attack& a, EntityHandle entity) {
  const ANIMATION_NAME_ENUM end = AnimationSettingsExtensions::GetAbilityEnd(static_cast<std::int32_t>(a.Animation));
  if (PlayOnAnimatorsThatHave(frame, a, entity, end, AnimatorPlayFlags::Restart, ClampLead)) {
    a.State = AbilityState::Ending;
  } else {
    OnAbilityEnd(frame, a);
  }
}

// The Running step by run state; false when the run must stop at once.
bool RunningStep(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity, std::uint8_t level,
                 std::uint8_t upgradeLevel) {
  // Read before the attack animation may be restarted below, so the restart cannot change the
  // answer for this tick.
  const bool moment = PerformMomentCome(frame, a);
  CopyInto(frame, Find(frame, a, owner, entity), a.Targets);
  switch (a.RunState) {
    case StoreProjectileRunState::Storing:
      // A target found while storing restarts the animation, and the release then waits for
      // PerformTime on that new run.
      if (CountOf(frame, a.Targets) > 0) {
        PlayAttackAnimation(frame, a, entity);
        a.RunState = StoreProjectileRunState::TargetFound;
      }
      // A full stock stores nothing more. Returning false leaves State and RunState as they are,
      // so a target found just above is dealt with under TargetFound on a later call.
      if (a.CurrentProjectileCount >= a.MaxProjectiles) return false;
      if (moment) Store(frame, a, owner, entity, level, upgradeLevel);
      return true;
    case StoreProjectileRunState::TargetFound: {
      // Release reads the first target, so an empty list must stop the run before it gets there.
      if (CountOf(frame, a.Targets) == 0) return false;
      // PerformCount allows one release per cycle; later ticks only wait for the animation to
      // finish. StartAbility sets it back to zero.
      if (a.PerformCount == 0) {
        const Animator* lead = AnimatorOf(frame, LeadAnimator(frame, a));
        if (lead != nullptr && lead->CurrentTime < a.PerformTime) {
          // An animation that ends before it reaches PerformTime closes the cycle without a
          // release; otherwise the attack would go on waiting for a time that the animation does
          // not reach.
          if (lead->IsAnimationCompleted()) EndCycle(frame, a, entity);
          return true;
        }
        if (lead == nullptr && a.ElapsedTime < a.PerformTime) return true;
        Release(frame, a, owner, entity, level, upgradeLevel);
        a.CastRequested = false;
        a.PerformCount = static_cast<std::uint8_t>(a.PerformCount + 1);
        if (a.HasSfxRelease) PlaySfxAtUnit(frame, entity, a.SfxOnRelease);
      }
      if (!LeadCompleted(frame, a)) return true;
      EndCycle(frame, a, entity);
      return true;
    }
    default: return true;
  }
}

}  // namespace

void StoredProjectile::Initialize(Frame& frame, EntityHandle entity, Attack& a) {
  // The lists come first, because the slots filled at the end of this function live in
  // EnergyBallList.
  AllocateLists(frame, a);
  a.CastRequested = false;
  a.State = AbilityState::Idle;
  InitializeConditions(frame, entity, a.ExtraConditions);
  ProjectileUtils::InitializeHeldSettings(frame, a.Projectile_Settings, entity);
  if (!frame.Entities().Has<StoreProjectiles>(entity)) return;
  if (frame.Entities().Get<StoreProjectiles>(entity).Projectiles.IsNone()) {
    const ListPtr<EntityHandle> list = frame.Heap().AllocateList<EntityHandle>(ListCapacity);
    frame.Entities().Get<StoreProjectiles>(entity).Projectiles = list;
  }
  // Behaviours rebuilt after an upgrade take the stock back into their slots.
  const ListPtr<EntityHandle> stock = frame.Entities().Get<StoreProjectiles>(entity).Projectiles;
  // With three balls in the stock and two slots, the first two get slots and the third stays only
  // in the component's list, where DestroyStock still finds it.
  for (std::int32_t i = 0; i < CountOf(frame, stock); ++i) {
    if (a.CurrentProjectileCount >= CountOf(frame, a.EnergyBallList)) break;
    EnergyBall ball = ViewOf(frame, a.EnergyBallList)[a.CurrentProjectileCount];
    ball.ProjectileEntity = ViewOf(frame, stock)[i];
    Resolve(frame, a.EnergyBallList).Set(a.CurrentProjectileCount, ball);
    a.CurrentProjectileCount += 1;
  }
}

void StoredProjectile::Deinitialize(Frame& frame, Attack& a) {
  // The stock is left alone here: its list belongs to the unit's component, so a rebuilt attack
  // can take the balls back in Initialize.
  FreeCommonLists(frame, a);
  FreeList(frame, a.EnergyBallList);
  TargetEffectUtils::DeinitializeList(frame, a.TargetEffects);
  // DeinitializeList takes the pointer by value and cannot clear it. The handle is zeroed here, or
  // it would go on naming a freed list.
  a.TargetEffects.Handle = 0;
  TargetEffectUtils::DeinitializeList(frame, a.ChanceTargetEffect);
  a.ChanceTargetEffect.Handle = 0;
  FreeList(frame, a.ExtraConditions);
  sim::Deinitialize(a.TargetingParams, frame);
  ProjectileUtils::DeinitializeHeldSettings(frame, a.Projectile_Settings);
}

void StoredProjectile::Configure(Frame& frame, EntityHandle entity, Attack& a, const IConfiguration& configuration) {
  const std::int32_t level = LevelOf(frame, entity);
  bool disabled = false;
  // IsDisabled changes only when the key is found; otherwise the attack keeps the state it had.
  if (configuration.TryGetValue("disabled", level, disabled)) a.IsDisabled = disabled;
  Read(configuration, "explosion_chance", level, a.Chance);
  TargetEffectUtils::ConfigureList(frame, a.ChanceTargetEffect, configuration, level);
  ConfigureCommon(frame, entity, a, configuration);
}

void StoredProjectile::Update(Frame& frame, Attack& a, PlayerIndex, EntityHandle entity) { TickClocks(frame, a, entity); }

bool StoredProjectile::Run(Frame& frame, Attack& a, PlayerIndex owner, EntityHandle entity, std::uint8_t level,
                           std::uint8_t upgradeLevel) {
  const auto find = [&] { return Find(frame, a, owner, entity); };
  if (!BeginRun(frame, a, entity, {.beforePerformOnly = true, .clampLead = ClampLead}, find,
                [&] { return StartAbility(frame, a, owner, entity); })) {
    return false;
  }
  // A false step leaves before AdvanceEnding, so this function does not move State any further on
  // that tick.
  if (a.State == AbilityState::Running && !RunningStep(frame, a, owner, entity, level, upgradeLevel)) return false;
  AdvanceEnding(frame, a, [&] { OnAbilityEnd(frame, a); });
  return IsActive(a);
}

void StoredProjectile::DestroyStock(Frame& frame, EntityHandle entity) {
  StoreProjectiles* stock = frame.Entities().TryGet<StoreProjectiles>(entity);
  if (stock == nullptr || stock->Projectiles.IsNone()) return;
  const ListPtr<EntityHandle> list = stock->Projectiles;
  for (std::int32_t i = 0; i < CountOf(frame, list); ++i) {
    // The list is resolved anew on each turn, because killing a projectile may run code that
    // changes the heap.
    const EntityHandle projectile = ViewOf(frame, list)[i];
    if (Exists(frame, projectile)) EntityExtensions::KillOrDestroy(projectile, frame);
  }
  frame.Heap().Free(list);
  // The kills may have taken the component away, so it is fetched again instead of going through
  // the earlier pointer. The zeroed handle reads as none, which makes StockList and Initialize
  // allocate a new list.
  if (StoreProjectiles* again = frame.Entities().TryGet<StoreProjectiles>(entity)) again->Projectiles.Handle = 0;
}

void StoreProjectilesSystem::OnDeath(Frame& frame, EntityHandle entity, EntityHandle) {
  StoredProjectile::DestroyStock(frame, entity);
}

void StoreProjectilesSystem::SellTower(Frame& frame, PlayerIndex, EntityHandle tower) {
  if (Exists(frame, tower)) StoredProjectile::DestroyStock(frame, tower);
}

}  // namespace sim
