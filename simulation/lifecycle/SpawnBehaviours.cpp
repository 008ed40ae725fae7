/*
 * Handles two unit behaviours that create things: one acts when its unit dies, the other sends
 * units onto a path from its first node. The entry points at the end pick the code by the
 * behaviour's kind and ignore other kinds. A death spawner stays idle until OnDeath arms it and
 * Run counts down to the spawn; a portal counts down in Run, fires once and waits for TryRunNow.
 * Both keep working data in heap lists, made on first need and released by Deinitialize: the
 * spawner's ability, and the portal's scratch list of effects.
 */
#include "simulation/lifecycle/SpawnBehaviours.h"

#include <cstring>
#include <utility>

#include "platform/lockstep/Log.h"
#include "simulation/combat/Abilities.h"
#include "simulation/combat/Projectiles.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/combat/GeneratedAssets.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/combat/WaveReads.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/PrototypeAssets.h"
#include "simulation/definitions/PrototypeChecks.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/units/AnimationSettingsExtensions.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/CreepLevelMultipliers.h"
#include "simulation/lifecycle/UnitFactories.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

namespace {

bool HasFlag(const UnitBehavior_SpawnEntityOnEnemyPortal& portal, SpawnEntityOnEnemyPortal_Flags flag) {
  return (static_cast<std::int32_t>(portal.Flags) & static_cast<std::int32_t>(flag)) != 0;
}

bool WaveRefusesCreeps(Frame& frame) {
  return !CanSpawnNewCreeps(frame);
}

// The spawner's ability, held as the one element of a list of its own: zero without the list.
UnitBehavior_Ability HeldAbility(Frame& frame, const UnitBehaviorSpawnType_Ability& member) {
  // A copy is returned, so changes made to it are lost unless SetHeldAbility writes it back.
  lockstep::FrameListView<UnitBehavior_Ability> view;
  if (frame.Heap().TryView(member.Ability, view) && !view.Empty()) return view[0];
  UnitBehavior_Ability none;
  // Clears the whole record, padding included, so that nothing left on the stack gets into an
  // ability that is later stored.
  std::memset(static_cast<void*>(&none), 0, sizeof none);
  return none;
}

// Keeps the ability, making the list on the first write; a list freed meanwhile stays freed.
void SetHeldAbility(Frame& frame, UnitBehaviorSpawnType_Ability& member, const UnitBehavior_Ability& ability) {
  lockstep::FrameList<UnitBehavior_Ability> list;
  if (frame.Heap().TryResolve(member.Ability, list)) {
    if (list.Count() > 0) {
      list.Set(0, ability);
    } else {
      list.Add(ability);
    }
  } else if (member.Ability.Handle == 0) {
    // Only a zero handle means that no list was made yet. A handle that is set but does not
    // resolve belongs to a freed list, and the ability is dropped without making a new one.
    member.Ability = frame.Heap().AllocateList<UnitBehavior_Ability>(1);
    frame.Heap().ResolveList(member.Ability).Add(ability);
  }
}

// ---------------------------------------------------------------- what a death spawns

void SpawnUnitInPlace(Frame& frame, const UnitBehaviorSpawnType_Unit& spawn, PlayerIndex owner, EntityHandle entity,
                      std::uint8_t level) {
  auto& store = frame.Entities();
  // An invalid reference and a missing asset end the same way: an error is logged and nothing is
  // spawned.
  const UnitSettings* settings = spawn.Unit.IsValid() ? frame.Assets().Get<UnitSettings>(spawn.Unit) : nullptr;
  if (settings == nullptr) {
    lockstep::Log::Error("Unit settings {0} not found", spawn.Unit.ToString());
    return;
  }
  const VeyTransform* transform = store.TryGet<VeyTransform>(entity);
  // Position and direction are copied before CreateUnit, which may move the store's components. An
  // entity at (4, 2) with Offset (1, -1) puts the new unit at (5, 1) on the same height; without a
  // transform the origin is used.
  const FixedVector3 at = transform != nullptr ? transform->Position : FixedVector3{};
  const FixedVector3 direction = EntityExtensions::Direction(entity, frame);
  const EntityHandle unit = CreateUnit(frame, owner, FixedVector3{at.X + spawn.Offset.X, at.Y + spawn.Offset.Y, at.Z},
                                       *settings, level, EntityHandle::None, 1, ESpawnerType::None);
  const FollowPath* dyingPath = store.TryGet<FollowPath>(entity);
  if (dyingPath != nullptr) {
    // Copied, because adding a WaveCreep below may move the components that dyingPath points into.
    const FollowPath path = *dyingPath;
    if (const WaveCreep* creep = store.TryGet<WaveCreep>(entity)) {
      // Taken out first: the AddOrGet on the next line works on the same kind of component and
      // could leave creep stale.
      const WaveCreepType type = creep->Type;
      store.AddOrGet<WaveCreep>(unit).Type = type;
    }
    if (FollowPath* follow = store.TryGet<FollowPath>(unit)) {
      // The new unit takes over the dying one's path and its source and target nodes, so it goes
      // on from the same stretch and not from the start of the path.
      follow->StartInCurrentNode(frame, unit, path.PathInstance, owner, path.SourceNode, path.TargetNode);
    }
  }
  // Comes after the path is started, so the dying unit's direction holds over any direction set on
  // the way.
  EntityExtensions::SetDirection(unit, frame, direction);
  // Asked of the new unit, so it covers a WaveCreep it was created with as well as one passed on
  // above.
  if (store.Has<WaveCreep>(unit)) {
    // The match's creep level multipliers, copied: the stat modifiers they add may move the singleton.
    if (const WaveLevelManagerFields* arena = std::as_const(store).TryGetSingleton<WaveLevelManagerFields>()) {
      const CreepLevelMultipliers multipliers = arena->multipliers;
      CreepLevelMultipliersExtensions::ApplyMultipliers(multipliers, frame, unit);
    }
  }
}

void OnConditionAchieved(Frame& frame, UnitBehaviorSpawnType& spawn, PlayerIndex owner, EntityHandle entity,
                         std::uint8_t level, std::uint8_t upgradeLevel, EntityHandle source) {
  // Performs whatever the spawner holds, once per call. A kind without a case of its own only logs
  // an error.
  switch (spawn.Field()) {
    case UnitBehaviorSpawnType::UNIT: SpawnUnitInPlace(frame, *spawn.Unit(), owner, entity, level); return;
    case UnitBehaviorSpawnType::VISUALEFFECTS: {
      const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(entity);
      const FixedVector3 at = transform != nullptr ? transform->Position : FixedVector3{};
      VisualEffectUtils::SpawnVisualEffects(frame, spawn.VisualEffects()->VisualEffects,
                                            {.source = source, .at = at, .target = entity});
      return;
    }
    case UnitBehaviorSpawnType::RUNABILITY: {
      UnitBehaviorSpawnType_Ability& member = *spawn.RunAbility();
      // The ability runs as a copy and is stored afterwards, since running it may change the heap
      // that holds the original. CastRequested is set on the copy first, so the run sees the
      // request.
      UnitBehavior_Ability ability = HeldAbility(frame, member);
      ability.CastRequested = true;
      static_cast<void>(Abilities::Run(frame, ability, owner, entity, level, upgradeLevel));
      SetHeldAbility(frame, member, ability);
      return;
    }
    default: lockstep::Log::Error("Method not implemented"); return;
  }
}

void InitializeSpawnType(Frame& frame, EntityHandle entity, UnitBehaviorSpawnType& spawn) {
  // Units and visual effects need no set-up; only a held ability has state to prepare.
  if (spawn.Field() != UnitBehaviorSpawnType::RUNABILITY) return;
  UnitBehaviorSpawnType_Ability& member = *spawn.RunAbility();
  UnitBehavior_Ability ability = HeldAbility(frame, member);
  // The definition fills in the ability before Abilities::Initialize sees it. Without a valid
  // definition the ability keeps what the list held, or stays zeroed.
  if (member.AbilityDefinition.IsValid()) {
    if (const auto* definition = frame.Assets().Get<AbilityDefinition>(member.AbilityDefinition)) {
      MaterializationContext context{};
      context.Entity = entity;
      definition->Ability.Materialize(frame, ability, context);
    }
  }
  Abilities::Initialize(frame, entity, ability);
  // On a first set-up this is the write that creates the list.
  SetHeldAbility(frame, member, ability);
}

// ---------------------------------------------------------------- spawn on death

bool RunSpawnOnDeath(Frame& frame, UnitBehavior_SpawnOnDeath& spawner, PlayerIndex owner, EntityHandle entity,
                     std::uint8_t level, std::uint8_t upgradeLevel) {
  // Does nothing until OnDeath has set IsDeath, and nothing for a spawner that is disabled or has
  // CompletedPath set.
  if (spawner.IsDisabled || !spawner.IsDeath || spawner.CompletedPath) return false;
  spawner.RemainingTimeToWait -= frame.DeltaTime();
  if (!spawner.IsActive) {
    // With a wait of 0.5 and ticks of 0.25, the first run leaves 0.25 and returns; the second
    // reaches 0 and spawns.
    if (spawner.RemainingTimeToWait > FixedPoint::Zero()) return false;
    OnConditionAchieved(frame, spawner.Field, owner, entity, level, upgradeLevel, entity);
    // Later runs skip the spawn and only wait for the animation to end.
    spawner.IsActive = true;
  }
  // Marked, not destroyed in place: the scheduler still walks this unit's behaviour list. Its
  // spawn count goes with its SpawnCountItem.
  const Animator* animator = frame.Entities().TryGet<Animator>(entity);
  // Without an animator there is nothing to wait for, and the entity goes in the same run as the
  // spawn. Otherwise it stays until its animation completes.
  if (animator == nullptr || animator->IsAnimationCompleted()) frame.Entities().Destroy(entity);
  return spawner.IsActive;
}

// ---------------------------------------------------------------- spawn through a portal

// The unit effect the portal applies: the template's kind, count and delays, sent onto the
// portal's path from its first node.
TargetEffect PortalEffect(const UnitBehavior_SpawnEntityOnEnemyPortal& portal, std::uint8_t level, std::uint8_t upgradeLevel) {
  TargetEffect effect;
  // Zeroed first, so each field not copied or set below is zero and not left-over memory.
  std::memset(static_cast<void*>(&effect), 0, sizeof effect);
  TargetEffect_Unit& unit = *effect.Unit();
  const TargetEffect_Unit& from = portal.Unit;
  unit.Unit = from.Unit;
  unit.RandomBetweenTwoUnits = from.RandomBetweenTwoUnits;
  unit.SecondUnit = from.SecondUnit;
  unit.PositionPattern = from.PositionPattern;
  unit.ReferencePosition = from.ReferencePosition;
  unit.Count = from.Count;
  unit.Delay = from.Delay;
  unit.RandomizeDelay = from.RandomizeDelay;
  unit.Creep01Chance = from.Creep01Chance;
  unit.VisualEffects = from.VisualEffects;
  // These two flags are added whatever the template says: the units follow the target's path, and
  // the check for new creeps is made by the effect too.
  std::int32_t flags = static_cast<std::int32_t>(from.Flags) | static_cast<std::int32_t>(EUnitTargetEffectFlags::FollowTargetPath) |
                       static_cast<std::int32_t>(EUnitTargetEffectFlags::CheckCanSpawnNewCreeps);
  const auto alternative = static_cast<std::int32_t>(EUnitTargetEffectFlags::SpawnOnAlternativePath);
  // The portal's own flag decides. If it is set the bit is added, and if it is not the bit is
  // removed, even when the template had it.
  flags = HasFlag(portal, SpawnEntityOnEnemyPortal_Flags::SpawnOnAlternativePath) ? flags | alternative : flags & ~alternative;
  unit.Flags = static_cast<EUnitTargetEffectFlags>(flags);
  unit.StartAtSubpathBeginning = true;
  unit.TargetSubPath = true;
  // The levels are those of the unit that owns the portal, not of the template.
  unit.Level = level;
  unit.UpgradeLevel = upgradeLevel;
  return effect;
}

// A tower shoots from its first child that stays put; anything else from itself.
EntityHandle Shooter(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  const Unit* unit = store.TryGet<Unit>(entity);
  const Children* children = store.TryGet<Children>(entity);
  if (unit == nullptr || unit->UnitType != EUnitType::Tower || children == nullptr) return entity;
  lockstep::FrameList<EntityHandle> list;
  // An empty handle or a list that does not resolve falls back to the entity itself, as does a
  // list without a fitting child.
  if (children->List.IsNone() || !frame.Heap().TryResolve(children->List, list)) return entity;
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const EntityHandle child = list.Get(i);
    // The list may still name children that are gone, so existence is checked before the Parent is
    // read.
    const Parent* parent = store.Exists(child) ? store.TryGet<Parent>(child) : nullptr;
    if (parent != nullptr && !parent->IsDynamic) return child;
  }
  return entity;
}

bool RunPortal(Frame& frame, UnitBehavior_SpawnEntityOnEnemyPortal& portal, PlayerIndex owner, EntityHandle entity,
               std::uint8_t level, std::uint8_t upgradeLevel) {
  // Returns true only on the run that spawns. Each earlier exit leaves EntitySpawned as it was, so
  // the portal can try again.
  if (portal.IsDisabled || portal.AutocastDisabledFlag) return false;
  portal.RemainingTimeToWait -= frame.DeltaTime();
  // The time has already been counted down at this point, so a portal held back by the wave fires
  // on the first run that allows it. EntitySpawned keeps it from firing a second time.
  if (portal.RemainingTimeToWait > FixedPoint::Zero() || portal.EntitySpawned || WaveRefusesCreeps(frame)) return false;
  PathManager* manager = targeting::PathManagerOf(frame);
  if (manager == nullptr) return false;
  PathInstance path{};
  // When both flags are set the special spawner path wins over the alternative one.
  if (HasFlag(portal, SpawnEntityOnEnemyPortal_Flags::SpawnOnSpecialSpawnerPath)) {
    path = manager->GetRandomSpecialSpawnerPath(frame);
  } else if (HasFlag(portal, SpawnEntityOnEnemyPortal_Flags::SpawnOnAlternativePath)) {
    path = manager->GetRandomAlternativePath(frame);
  } else {
    path = manager->GetRandomPath(frame, false, 0, false);
  }
  // A board without such a path has no portal: the spawner tries again on its next run.
  lockstep::FrameList<EntityHandle> nodes;
  if (path.PathNodes.IsNone() || !frame.Heap().TryResolve(path.PathNodes, nodes) || nodes.Count() == 0) return false;
  // Node 0 is the first node of the chosen path, placed for this owner; the units enter here.
  const FixedVector2 q = PathsUtils::GetNodePosition(frame, owner, path.PathNodes, 0, FixedVector2{});

  // Initialize normally makes the list. It is made here if the handle is zero, as after
  // Deinitialize.
  if (portal.TempTargetEffect.Handle == 0) portal.TempTargetEffect = frame.Heap().AllocateList<TargetEffect>(8);
  frame.Heap().ResolveList(portal.TempTargetEffect).Add(PortalEffect(portal, level, upgradeLevel));

  TargetPosition target{};
  target.Type = TargetPositionType::Entity;
  // No entity is aimed at. The target is described by the position and the path data below.
  target.Target = EntityHandle::None;
  target.LastKnownPosition = FixedVector3{q.X, q.Y, FixedPoint::Zero()};
  target.PathNum = path.PathNum;
  // Places the target on the stretch from node 0 to node 1, in line with the position of node 0
  // taken above.
  target.LastKnownNodeSource = 0;
  target.LastKnownNodeTarget = 1;
  target.AttachPoint = EAttachPoint::Floor;
  target.SubPath = 0;

  // Without the flag the effect is applied at once. With it a projectile flies from the shooter to
  // the path's first node and is given the effect list.
  if (!HasFlag(portal, SpawnEntityOnEnemyPortal_Flags::ShootBulletBefore)) {
    TargetEffectUtils::ApplyEffects(frame, portal.TempTargetEffect, owner, entity, target, EDamageRangeType::None,
                                    FixedPoint::Zero(), ERangeType::FiniteRange);
  } else {
    const EntityHandle shooter = Shooter(frame, entity);
    const TargetPosition from = CreateTargetPosition(frame, shooter, EAttachPoint::Attack, FixedVector3{});
    TargetingSettings none{};
    // The projectile takes targeting settings as a parameter, and the portal passes a fully zeroed
    // set.
    std::memset(static_cast<void*>(&none), 0, sizeof none);
    ProjectileUtils::SpawnProjectile(frame, ProjectileUtils::HeldSettings(frame, portal.Bullet), owner, from, target, shooter, level, upgradeLevel,
                                     portal.TempTargetEffect, none, 0);
  }
  portal.EntitySpawned = true;
  // Closes the portal again after one firing, so that it waits for the next TryRunNow.
  if (HasFlag(portal, SpawnEntityOnEnemyPortal_Flags::AutocastDisabled)) portal.AutocastDisabledFlag = true;
  // The template's lists are shared with the effect, not owned by it: clearing drops the copy only.
  if (portal.TempTargetEffect.Handle != 0) frame.Heap().ResolveList(portal.TempTargetEffect).Clear();
  return true;
}

void ConfigurePortal(Frame& frame, EntityHandle entity, UnitBehavior_SpawnEntityOnEnemyPortal& portal,
                     const IConfiguration& configuration) {
  if (HasFlag(portal, SpawnEntityOnEnemyPortal_Flags::SpawnOnAnimationEvent)) {
    if (Animator* animator = frame.Entities().TryGet<Animator>(entity)) {
      // The animation starts during configuration, and the time of its event becomes the wait, so
      // the spawn falls on that event.
      const ANIMATION_NAME_ENUM name = AnimationSettingsExtensions::GetAbilityEnum(portal.Animation);
      animator->PlayAnimation(frame, name, 0, 0);
      // Looked up again after PlayAnimation instead of relying on the earlier pointer.
      if (const Animator* played = frame.Entities().TryGet<Animator>(entity)) {
        portal.RemainingTimeToWait = played->GetAnimationEventTime(frame, name, 0);
      }
    }
  }
  FixedPoint count{};
  // A fractional count is rounded down: 3.7 gives 3. Without the key the template's count stays,
  // and the same holds for the delay below.
  if (configuration.TryGetValue("count", 0, count)) portal.Unit.Count = static_cast<std::int32_t>(count.FloorToInt());
  std::uint16_t delay = 0;
  if (configuration.TryGetValue("delayBetweenSpawns", 0, delay)) portal.Unit.Delay = delay;
  // Written before the key is read, so 50 replaces the template's own chance whenever the
  // configuration gives none.
  portal.Unit.Creep01Chance = FixedPoint::FromInt(50);
  FixedPoint chance{};
  if (configuration.TryGetValue("Creep01Chance", 0, chance)) portal.Unit.Creep01Chance = chance;
}

}  // namespace

namespace SpawnBehaviours {

// Puts the behaviour into its waiting state. A death spawner is disarmed and its held ability
// prepared; a portal gets a zero wait, so it may fire on its first run unless its flag disables
// autocast.
void Initialize(Frame& frame, EntityHandle entity, UnitBehavior& behavior) {
  if (UnitBehavior_SpawnOnDeath* spawner = behavior.Field() == UnitBehavior::SPAWNONDEATH ? behavior.SpawnOnDeath() : nullptr) {
    spawner->IsDeath = false;
    spawner->CompletedPath = false;
    InitializeSpawnType(frame, entity, spawner->Field);
    return;
  }
  if (behavior.Field() != UnitBehavior::SPAWNENTITYONENEMYPORTAL) return;
  UnitBehavior_SpawnEntityOnEnemyPortal& portal = *behavior.SpawnEntityOnEnemyPortal();
  portal.RemainingTimeToWait = FixedPoint::Zero();
  portal.EntitySpawned = false;
  portal.AutocastDisabledFlag = HasFlag(portal, SpawnEntityOnEnemyPortal_Flags::AutocastDisabled);
  // An existing list is kept, so initialising twice does not allocate a second one.
  if (portal.TempTargetEffect.Handle == 0) portal.TempTargetEffect = frame.Heap().AllocateList<TargetEffect>(8);
}

void Configure(Frame& frame, EntityHandle entity, UnitBehavior& behavior, const IConfiguration& configuration) {
  if (behavior.Field() == UnitBehavior::SPAWNONDEATH) {
    UnitBehaviorSpawnType& spawn = behavior.SpawnOnDeath()->Field;
    if (spawn.Field() == UnitBehaviorSpawnType::RUNABILITY) {
      // Same pattern as in the other steps: copy the ability out, change it, store it back. Units
      // and visual effects of a death spawner take nothing from the configuration.
      UnitBehavior_Ability ability = HeldAbility(frame, *spawn.RunAbility());
      Abilities::Configure(frame, entity, ability, configuration);
      SetHeldAbility(frame, *spawn.RunAbility(), ability);
    }
    return;
  }
  if (behavior.Field() == UnitBehavior::SPAWNENTITYONENEMYPORTAL) {
    ConfigurePortal(frame, entity, *behavior.SpawnEntityOnEnemyPortal(), configuration);
  }
}

// Releases the heap data of the behaviour. Handles are zeroed here where the list is freed
// directly, so a second call finds nothing to free.
void Deinitialize(Frame& frame, UnitBehavior& behavior) {
  if (behavior.Field() == UnitBehavior::SPAWNONDEATH) {
    UnitBehaviorSpawnType& spawn = behavior.SpawnOnDeath()->Field;
    if (UnitBehaviorSpawnType_Ability* member = spawn.Field() == UnitBehaviorSpawnType::RUNABILITY ? spawn.RunAbility() : nullptr) {
      lockstep::FrameList<UnitBehavior_Ability> list;
      if (frame.Heap().TryResolve(member->Ability, list)) {
        if (list.Count() > 0) {
          // The ability has to release what it holds before its list is freed, because the list is
          // the only way to reach it.
          UnitBehavior_Ability ability = list[0];
          Abilities::Deinitialize(frame, ability);
        }
        frame.Heap().Free(member->Ability);
      }
      // Zeroed even if the list did not resolve. A later SetHeldAbility then sees a spawner
      // without a list and makes a new one.
      member->Ability.Handle = 0;
    } else if (UnitBehaviorSpawnType_VisualEffect* effects =
                   spawn.Field() == UnitBehaviorSpawnType::VISUALEFFECTS ? spawn.VisualEffects() : nullptr) {
      effects->ClearPointers(frame.Heap());
    }
    return;
  }
  if (behavior.Field() != UnitBehavior::SPAWNENTITYONENEMYPORTAL) return;
  {
    UnitBehavior_SpawnEntityOnEnemyPortal& portal = *behavior.SpawnEntityOnEnemyPortal();
    // The scratch list only borrows the template's lists: it is freed without its effects.
    if (portal.TempTargetEffect.Handle != 0) frame.Heap().Free(portal.TempTargetEffect);
    portal.TempTargetEffect.Handle = 0;
    ProjectileUtils::DeinitializeHeldSettings(frame, portal.Bullet);
    // The template is a bare unit record, while Deinitialize takes a TargetEffect. It is wrapped
    // in one for the call.
    TargetEffect unit{};
    *unit.Unit() = portal.Unit;
    TargetEffectUtils::Deinitialize(frame, unit);
    // Copied back, so that the portal holds the record as Deinitialize left it and not its earlier
    // handles.
    portal.Unit = *unit.Unit();
  }
}

void OnDeath(Frame& frame, UnitBehavior& behavior, EntityHandle entity) {
  if (behavior.Field() != UnitBehavior::SPAWNONDEATH) return;
  UnitBehavior_SpawnOnDeath& spawner = *behavior.SpawnOnDeath();
  // Cleared so that a spawner that has already fired once can do so at the next death.
  spawner.IsActive = false;
  spawner.IsDisabled = false;
  const Animator* animator = frame.Entities().TryGet<Animator>(entity);
  if (animator != nullptr && animator->HasAnimation(frame, ANIMATION_NAME_ENUM::DEATH)) {
    // The spawn waits for the first event of the death animation; RunSpawnOnDeath counts this time
    // down.
    spawner.RemainingTimeToWait = animator->GetAnimationEventTime(frame, ANIMATION_NAME_ENUM::DEATH, 0);
  } else {
    const Unit* unit = frame.Entities().TryGet<Unit>(entity);
    // An entity without a Unit counts as level 1, upgrade level 1.
    const std::uint8_t level = unit != nullptr ? unit->Level : 1;
    const std::uint8_t upgradeLevel = unit != nullptr ? unit->UpgradeLevel : 1;
    OnConditionAchieved(frame, spawner.Field, EntityExtensions::Owner(entity, frame), entity, level, upgradeLevel, entity);
  }
  // Opens the check at the top of RunSpawnOnDeath, which ignores the spawner until this is set.
  spawner.IsDeath = true;
}

// For a portal, true means that it spawned in this very run. For a death spawner it stays true on
// the later runs in which the entity waits for its animation to end.
bool Run(Frame& frame, UnitBehavior& behavior, PlayerIndex owner, EntityHandle entity, std::uint8_t level,
         std::uint8_t upgradeLevel) {
  switch (behavior.Field()) {
    case UnitBehavior::SPAWNONDEATH: return RunSpawnOnDeath(frame, *behavior.SpawnOnDeath(), owner, entity, level, upgradeLevel);
    case UnitBehavior::SPAWNENTITYONENEMYPORTAL:
      return RunPortal(frame, *behavior.SpawnEntityOnEnemyPortal(), owner, entity, level, upgradeLevel);
    default: return false;
  }
}

bool TryRunNow(Frame& frame, UnitBehavior& behavior, PlayerIndex owner, EntityHandle entity, std::uint8_t level,
               std::uint8_t upgradeLevel) {
  // Only a portal can be hurried. A death spawner gets an ordinary run and still keeps to its
  // wait.
  if (behavior.Field() != UnitBehavior::SPAWNENTITYONENEMYPORTAL) return Run(frame, behavior, owner, entity, level, upgradeLevel);
  UnitBehavior_SpawnEntityOnEnemyPortal& portal = *behavior.SpawnEntityOnEnemyPortal();
  // Lifted for this request; RunPortal sets it again once it has fired. If the wave or a missing
  // path prevents the spawn, the flag stays lifted and a later Run can still fire.
  if (HasFlag(portal, SpawnEntityOnEnemyPortal_Flags::AutocastDisabled)) portal.AutocastDisabledFlag = false;
  portal.RemainingTimeToWait = FixedPoint::Zero();
  // Without this a portal that has fired before would be turned away by the check in RunPortal.
  portal.EntitySpawned = false;
  return RunPortal(frame, portal, owner, entity, level, upgradeLevel);
}

}  // namespace SpawnBehaviours

}  // namespace sim
