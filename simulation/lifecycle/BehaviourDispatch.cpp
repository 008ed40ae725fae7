/*
 * Routes each lifecycle call on a UnitBehavior to the code for the member it stores, chosen by the
 * union's tag. The tag is checked before a member accessor is called, so a kind that is not stored
 * is not touched. Kinds without a case fall to a default that mostly does nothing or returns
 * false; Deinitialize and Configure do more there. TryRunAlone, SearchAlone and RunFrom split an
 * ability's run into stages, and for other kinds they report undecided until RunFrom performs the
 * full Run.
 */
#include "simulation/lifecycle/BehaviourDispatch.h"

#include "platform/lockstep/Log.h"
#include "simulation/combat/Abilities.h"
#include "simulation/combat/FollowingRay.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/combat/ReturningProjectile.h"
#include "simulation/combat/StoredProjectile.h"
#include "simulation/core/Frame.h"
#include "simulation/lifecycle/Drag.h"
#include "simulation/lifecycle/SpawnBehaviours.h"
#include "simulation/units/UnitBehaviorReads.h"

namespace sim::lifecycle {

namespace {

// The stored ability, or null for another kind; never changes the tag.
UnitBehavior_Ability* StoredAbility(UnitBehavior& behavior) {
  // Callers use the null result as their test for the kind, so they need no switch of their own.
  return behavior.Field() == UnitBehavior::ABILITY ? behavior.Ability() : nullptr;
}

}  // namespace

// A kind with a case here is released by its own Deinitialize in place of the generic
// ClearPointers. A new kind that owns more than ClearPointers releases needs its own case, or the
// rest stays allocated.
void Deinitialize(Frame& frame, UnitBehavior& behavior) {
  switch (behavior.Field()) {
    // The spawners and the attacks free lists of their own.
    case UnitBehavior::SPAWNONDEATH:
    case UnitBehavior::SPAWNENTITYONENEMYPORTAL: SpawnBehaviours::Deinitialize(frame, behavior); return;
    case UnitBehavior::ABILITY: Abilities::Deinitialize(frame, *behavior.Ability()); return;
    case UnitBehavior::STOREPROJECTILES: StoredProjectile::Deinitialize(frame, *behavior.StoreProjectiles()); return;
    case UnitBehavior::PROJECTILEWITHRETURN:
      ReturningProjectile::Deinitialize(frame, *behavior.ProjectileWithReturn());
      return;
    case UnitBehavior::RAYFOLLOW: FollowingRay::Deinitialize(frame, *behavior.RayFollow()); return;
    default:
      // The lambda is compiled for each member type. The requires test drops the call for types
      // that have no ClearPointers, so those members are left as they are instead of failing to
      // compile.
      VisitStoredMember(behavior, [&](auto& m) {
        if constexpr (requires { m.ClearPointers(frame.Heap()); }) m.ClearPointers(frame.Heap());
      });
      return;
  }
}

void Initialize(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity) {
  switch (behavior.Field()) {
    case UnitBehavior::ABILITY: Abilities::Initialize(frame, entity, *behavior.Ability()); return;
    case UnitBehavior::SPAWNONDEATH:
    // Both spawn kinds share one handler, which takes the whole union instead of a member and so
    // can tell them apart by the tag.
    case UnitBehavior::SPAWNENTITYONENEMYPORTAL: SpawnBehaviours::Initialize(frame, entity, behavior); return;
    case UnitBehavior::STOREPROJECTILES: StoredProjectile::Initialize(frame, entity, *behavior.StoreProjectiles()); return;
    case UnitBehavior::PROJECTILEWITHRETURN:
      ReturningProjectile::Initialize(frame, entity, *behavior.ProjectileWithReturn());
      return;
    case UnitBehavior::RAYFOLLOW: FollowingRay::Initialize(frame, entity, *behavior.RayFollow()); return;
    // Kinds such as TELEPORTONDRAG have a Configure case but no Initialize step, and pass through
    // here unchanged.
    default: return;
  }
}

void Configure(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity, const IConfiguration& configuration) {
  switch (behavior.Field()) {
    case UnitBehavior::ABILITY: Abilities::Configure(frame, entity, *behavior.Ability(), configuration); return;
    case UnitBehavior::SPAWNONDEATH:
    case UnitBehavior::SPAWNENTITYONENEMYPORTAL: SpawnBehaviours::Configure(frame, entity, behavior, configuration); return;
    case UnitBehavior::STOREPROJECTILES:
      StoredProjectile::Configure(frame, entity, *behavior.StoreProjectiles(), configuration);
      return;
    // The member's type selects the drag behaviour's own Configure overload, so this is not a
    // recursive call. The unqualified Update, StopRunning and OnDragged calls on drag members
    // below work the same way.
    case UnitBehavior::TELEPORTONDRAG: Configure(frame, *behavior.TeleportOnDrag(), entity, configuration); return;
    case UnitBehavior::TARGETEFFECTONDRAG: Configure(frame, *behavior.TargetEffectOnDrag(), entity, configuration); return;
    case UnitBehavior::PROJECTILEWITHRETURN:
      ReturningProjectile::Configure(frame, entity, *behavior.ProjectileWithReturn(), configuration);
      return;
    case UnitBehavior::RAYFOLLOW: FollowingRay::Configure(frame, entity, *behavior.RayFollow(), configuration); return;
    // The only default among these dispatchers that logs: configuring a kind without a case leaves
    // an error line and an unchanged behaviour.
    default: lockstep::Log::Error("Method not implemented"); return;
  }
}

void Update(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity) {
  switch (behavior.Field()) {
    // This function is given no Unit, so it passes null; UpdateAlone passes on the one its caller
    // holds.
    case UnitBehavior::ABILITY: Abilities::Update(frame, *behavior.Ability(), entity, nullptr); return;
    case UnitBehavior::STOREPROJECTILES: StoredProjectile::Update(frame, *behavior.StoreProjectiles(), owner, entity); return;
    case UnitBehavior::TELEPORTONDRAG: Update(frame, *behavior.TeleportOnDrag(), entity); return;
    case UnitBehavior::TARGETEFFECTONDRAG: Update(frame, *behavior.TargetEffectOnDrag(), owner, entity); return;
    case UnitBehavior::PROJECTILEWITHRETURN:
      ReturningProjectile::Update(frame, *behavior.ProjectileWithReturn(), owner, entity);
      return;
    case UnitBehavior::RAYFOLLOW: FollowingRay::Update(frame, *behavior.RayFollow(), owner, entity); return;
    // The spawn kinds have no update step and act through Run, TryRunNow and OnDeath.
    default: return;
  }
}

bool Run(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
         std::uint8_t level, std::uint8_t upgradeLevel) {
  switch (behavior.Field()) {
    case UnitBehavior::ABILITY: return Abilities::Run(frame, *behavior.Ability(), owner, entity, level, upgradeLevel);
    case UnitBehavior::SPAWNONDEATH:
    case UnitBehavior::SPAWNENTITYONENEMYPORTAL:
      return SpawnBehaviours::Run(frame, behavior, owner, entity, level, upgradeLevel);
    case UnitBehavior::STOREPROJECTILES:
      return StoredProjectile::Run(frame, *behavior.StoreProjectiles(), owner, entity, level, upgradeLevel);
    case UnitBehavior::PROJECTILEWITHRETURN:
      return ReturningProjectile::Run(frame, *behavior.ProjectileWithReturn(), owner, entity, level, upgradeLevel);
    case UnitBehavior::RAYFOLLOW: return FollowingRay::Run(frame, *behavior.RayFollow(), owner, entity, level, upgradeLevel);
    // The drag kinds end here with false, as they are driven by OnDragEnded and Update instead.
    default: return false;
  }
}

bool UpdateAlone(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity, Unit* unit) {
  // The ability's update is all Update does for it; the other members' need a copy.
  UnitBehavior_Ability* ability = StoredAbility(behavior);
  // False means that nothing was updated and the behaviour is unchanged, so the caller still has
  // to go through Update.
  if (ability == nullptr) return false;
  Abilities::Update(frame, *ability, entity, unit);
  return true;
}

bool TryRunAlone(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity, bool stunned, bool& ran) {
  UnitBehavior_Ability* ability = StoredAbility(behavior);
  // For another kind the && stops before DecideRunAlone: the result is false and ran keeps the
  // caller's value.
  return ability != nullptr && Abilities::DecideRunAlone(frame, *ability, entity, stunned, ran);
}

AloneRun SearchAlone(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                     bool& ran) {
  UnitBehavior_Ability* ability = StoredAbility(behavior);
  // For another kind ran is not written, and Undecided leaves the work to RunFrom, which performs
  // the full Run.
  return ability != nullptr ? Abilities::SearchAlone(frame, *ability, owner, entity, ran) : AloneRun::Undecided;
}

bool RunFrom(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
             std::uint8_t level, std::uint8_t upgradeLevel, AloneRun reached) {
  // An undecided TryRunAlone means DecideRunAlone has had its say.
  if (UnitBehavior_Ability* ability = StoredAbility(behavior)) {
    return Abilities::RunFrom(frame, *ability, owner, entity, level, upgradeLevel, reached);
  }
  // reached is dropped for these kinds: neither earlier stage did anything for them, so the whole
  // Run is still to do.
  return Run(frame, behavior, owner, entity, level, upgradeLevel);
}

// Narrower than Run: STOREPROJECTILES, PROJECTILEWITHRETURN and RAYFOLLOW have a case there but
// get false here, without being started.
bool TryRunNow(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
               std::uint8_t level, std::uint8_t upgradeLevel) {
  switch (behavior.Field()) {
    case UnitBehavior::ABILITY: return Run(frame, behavior, owner, entity, level, upgradeLevel);
    case UnitBehavior::SPAWNONDEATH:
    case UnitBehavior::SPAWNENTITYONENEMYPORTAL:
      return SpawnBehaviours::TryRunNow(frame, behavior, owner, entity, level, upgradeLevel);
    default: return false;
  }
}

void StopRunning(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity) {
  switch (behavior.Field()) {
    case UnitBehavior::ABILITY: Abilities::StopRunning(frame, *behavior.Ability(), owner, entity); return;
    case UnitBehavior::TARGETEFFECTONDRAG: StopRunning(frame, *behavior.TargetEffectOnDrag(), entity); return;
    case UnitBehavior::PROJECTILEWITHRETURN:
      ReturningProjectile::StopRunning(frame, *behavior.ProjectileWithReturn(), entity);
      return;
    case UnitBehavior::RAYFOLLOW: FollowingRay::StopRunningImmediate(frame, *behavior.RayFollow(), entity); return;
    case UnitBehavior::STOREPROJECTILES: {
      auto& member = *behavior.StoreProjectiles();
      // Only the three active states go back to Idle. A behaviour that OnDeath set to Disabled
      // stays Disabled when it is stopped afterwards.
      if (member.State == AbilityState::Starting || member.State == AbilityState::Running ||
          member.State == AbilityState::Ending) {
        member.State = AbilityState::Idle;
      }
      // Cleared in every state, not just the active ones, so no progress or target choice carries
      // over into a later run.
      member.PerformCount = 0;
      member.CurrentTargetIndex = 0;
      member.TargetedPosition = false;
      return;
    }
    default: return;
  }
}

void OnStunned(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex, lockstep::EntityHandle entity) {
  // Of the kinds handled here only a ray is cut off by a stun; an ability receives the stun
  // through TryRunAlone's stunned argument.
  if (behavior.Field() == UnitBehavior::RAYFOLLOW) FollowingRay::StopRunningImmediate(frame, *behavior.RayFollow(), entity);
}

void OnDeath(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity) {
  switch (behavior.Field()) {
    case UnitBehavior::SPAWNONDEATH:
    case UnitBehavior::SPAWNENTITYONENEMYPORTAL: SpawnBehaviours::OnDeath(frame, behavior, entity); break;
    case UnitBehavior::RAYFOLLOW:
      FollowingRay::StopRunningImmediate(frame, *behavior.RayFollow(), entity);
      // Written after the stop, so Disabled stands whatever state the stop leaves behind.
      behavior.RayFollow()->State = AbilityState::Disabled;
      break;
    // Must break, not return: ABILITY, STOREPROJECTILES and PROJECTILEWITHRETURN come through here
    // to reach the checks below that disable them.
    default: break;
  }
  if (auto* ability = StoredAbility(behavior)) ability->State = AbilityState::Disabled;
  if (behavior.Field() == UnitBehavior::STOREPROJECTILES) behavior.StoreProjectiles()->State = AbilityState::Disabled;
  if (behavior.Field() == UnitBehavior::PROJECTILEWITHRETURN) {
    behavior.ProjectileWithReturn()->State = AbilityState::Disabled;
  }
}

// Only an ability and a ray respond to an upgrade; a behaviour of another kind carries on with its
// state unchanged.
void OnUpgradeUnit(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity) {
  switch (behavior.Field()) {
    case UnitBehavior::ABILITY: Abilities::PlayEndAnimation(frame, *behavior.Ability(), entity); return;
    case UnitBehavior::RAYFOLLOW: FollowingRay::OnTowerUpgrade(frame, *behavior.RayFollow(), entity); return;
    default: return;
  }
}

void OnDragEnded(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity, lockstep::FixedVector3 position) {
  switch (behavior.Field()) {
    case UnitBehavior::TARGETEFFECTONDRAG: OnDragged(frame, *behavior.TargetEffectOnDrag(), entity, position); return;
    case UnitBehavior::TELEPORTONDRAG: OnDragged(frame, *behavior.TeleportOnDrag(), entity, position); return;
    default: return;
  }
}

void OnDestinationReached(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity) {
  // The same overload that StopRunning uses for this kind, so arriving and being stopped end the
  // behaviour in the same way.
  if (behavior.Field() == UnitBehavior::TARGETEFFECTONDRAG) StopRunning(frame, *behavior.TargetEffectOnDrag(), entity);
}

}  // namespace sim::lifecycle
