/*
 * Fills the table returned by InstalledUnitHooks() with combat's functions, so that unit code can
 * drive abilities, spawners and special attacks through it. Abilities have a slot group of their
 * own, while the other behaviours are entries of Kinds indexed by their UnitBehavior tag. The
 * three special attacks share one template that unwraps the union member and forwards the call;
 * the spawners' functions take the whole UnitBehavior and are assigned directly. No attack runs
 * here: the installer only writes slots, and a slot it does not write keeps the value it had.
 */
#include "simulation/combat/CombatUnitHooks.h"

#include "simulation/combat/Abilities.h"
#include "simulation/combat/SpawnBehaviours.h"
#include "simulation/combat/FollowingRay.h"
#include "simulation/combat/ReturningProjectile.h"
#include "simulation/combat/StoredProjectile.h"
#include "simulation/core/Frame.h"
#include "simulation/units/UnitHooks.h"

namespace sim {

namespace {

// The operations every special attack answers alike: its own Initialize, Deinitialize,
// Configure, Update and Run on the union's member.
template <typename Attack, Attack* (UnitBehavior::*Member)(), typename Ops>
void InstallCycle(UnitHooks::BehaviorKindOps& ops) {
  // Member is the UnitBehavior accessor that returns the attack's own record. Each lambda
  // dereferences its result directly, so an entry must only be called with a behaviour of the kind
  // it was installed under.
  ops.Initialize = [](Frame& frame, EntityHandle entity, UnitBehavior& b) { Ops::Initialize(frame, entity, *(b.*Member)()); };
  ops.Deinitialize = [](Frame& frame, UnitBehavior& b) { Ops::Deinitialize(frame, *(b.*Member)()); };
  ops.Configure = [](Frame& frame, EntityHandle entity, UnitBehavior& b, const IConfiguration& configuration) {
    Ops::Configure(frame, entity, *(b.*Member)(), configuration);
  };
  ops.Update = [](Frame& frame, UnitBehavior& b, lockstep::PlayerIndex owner, EntityHandle entity) {
    Ops::Update(frame, *(b.*Member)(), owner, entity);
  };
  ops.Run = [](Frame& frame, UnitBehavior& b, lockstep::PlayerIndex owner, EntityHandle entity, std::uint8_t level,
               std::uint8_t upgradeLevel) { return Ops::Run(frame, *(b.*Member)(), owner, entity, level, upgradeLevel); };
}

// Gathers one attack's functions under the five names InstallCycle expects. They are compile-time
// constants, so the lambdas reach them through the type and capture nothing. Another attack of
// this shape needs a struct like this, with functions that take its own record.
struct StoredOps {
  static constexpr auto Initialize = &StoredProjectile::Initialize;
  static constexpr auto Deinitialize = &StoredProjectile::Deinitialize;
  static constexpr auto Configure = &StoredProjectile::Configure;
  static constexpr auto Update = &StoredProjectile::Update;
  static constexpr auto Run = &StoredProjectile::Run;
};
struct ReturningOps {
  static constexpr auto Initialize = &ReturningProjectile::Initialize;
  static constexpr auto Deinitialize = &ReturningProjectile::Deinitialize;
  static constexpr auto Configure = &ReturningProjectile::Configure;
  static constexpr auto Update = &ReturningProjectile::Update;
  static constexpr auto Run = &ReturningProjectile::Run;
};
struct RayOps {
  static constexpr auto Initialize = &FollowingRay::Initialize;
  static constexpr auto Deinitialize = &FollowingRay::Deinitialize;
  static constexpr auto Configure = &FollowingRay::Configure;
  static constexpr auto Update = &FollowingRay::Update;
  static constexpr auto Run = &FollowingRay::Run;
};

// For each kind the shared cycle goes in first and the extra reactions follow. The stored
// projectiles get the five shared slots and nothing more.
void InstallAttackCycles(UnitHooks& hooks) {
  InstallCycle<UnitBehavior_StoreProjectiles, &UnitBehavior::StoreProjectiles, StoredOps>(
      hooks.Kinds[UnitBehavior::STOREPROJECTILES]);

  UnitHooks::BehaviorKindOps& returning = hooks.Kinds[UnitBehavior::PROJECTILEWITHRETURN];
  InstallCycle<UnitBehavior_ProjectileWithReturn, &UnitBehavior::ProjectileWithReturn, ReturningOps>(returning);
  returning.StopRunning = [](Frame& frame, UnitBehavior& b, EntityHandle entity) {
    ReturningProjectile::StopRunning(frame, *b.ProjectileWithReturn(), entity);
  };

  UnitHooks::BehaviorKindOps& ray = hooks.Kinds[UnitBehavior::RAYFOLLOW];
  InstallCycle<UnitBehavior_RayFollow, &UnitBehavior::RayFollow, RayOps>(ray);
  ray.StopRunning = [](Frame& frame, UnitBehavior& b, EntityHandle entity) {
    FollowingRay::StopRunningImmediate(frame, *b.RayFollow(), entity);
  };
  // A stun acts on the ray exactly as a stop does. The slot is copied, so StopRunning must already
  // be filled at this point.
  ray.OnStunned = ray.StopRunning;
  // Stopping leaves the attack Idle, so Disabled has to be written afterwards; in the other order
  // the stop would overwrite it.
  ray.OnDeath = [](Frame& frame, UnitBehavior& b, EntityHandle entity) {
    FollowingRay::StopRunningImmediate(frame, *b.RayFollow(), entity);
    b.RayFollow()->State = AbilityState::Disabled;
  };
  ray.OnUpgradeUnit = [](Frame& frame, UnitBehavior& b, EntityHandle entity) {
    FollowingRay::OnTowerUpgrade(frame, *b.RayFollow(), entity);
  };
}

}  // namespace

void InstallCombatUnitHooks() {
  UnitHooks::AbilityOps& ops = InstalledUnitHooks().Ability;
  ops.Initialize = &Abilities::Initialize;
  ops.Configure = &Abilities::Configure;
  ops.Update = &Abilities::Update;
  ops.Run = &Abilities::Run;
  ops.DecideRunAlone = [](Frame& frame, UnitBehavior_Ability& ability, EntityHandle entity, bool stunned, bool& ran) {
    return Abilities::DecideRunAlone(frame, ability, entity, stunned, ran);
  };
  ops.SearchAlone = &Abilities::SearchAlone;
  ops.RunFrom = &Abilities::RunFrom;
  ops.StopRunning = &Abilities::StopRunning;
  ops.PlayEndAnimation = &Abilities::PlayEndAnimation;
  // No Update slot is written for either tag: these behaviours act through OnDeath, Run and
  // TryRunNow.
  for (const std::int32_t tag : {UnitBehavior::SPAWNONDEATH, UnitBehavior::SPAWNENTITYONENEMYPORTAL}) {
    UnitHooks::BehaviorKindOps& spawner = InstalledUnitHooks().Kinds[tag];
    spawner.Initialize = &SpawnBehaviours::Initialize;
    spawner.Configure = &SpawnBehaviours::Configure;
    spawner.OnDeath = &SpawnBehaviours::OnDeath;
    spawner.Run = &SpawnBehaviours::Run;
    spawner.TryRunNow = &SpawnBehaviours::TryRunNow;
  }
  // Only the portal frees lists of its own; a spawner on death is cleared by the dispatch.
  InstalledUnitHooks().Kinds[UnitBehavior::SPAWNENTITYONENEMYPORTAL].Deinitialize = &SpawnBehaviours::Deinitialize;
  InstallDragUnitHooks();
  InstallAttackCycles(InstalledUnitHooks());
  // An entity without the component yields a default list handle. Otherwise the caller gets the
  // handle the component itself still holds, not a copy of the entries, so it should not free it.
  InstalledUnitHooks().StoredProjectiles = [](Frame& frame, EntityHandle entity) {
    const StoreProjectiles* stored = frame.Entities().TryGet<StoreProjectiles>(entity);
    return stored != nullptr ? stored->Projectiles : lockstep::ListPtr<EntityHandle>{};
  };
}

}  // namespace sim
