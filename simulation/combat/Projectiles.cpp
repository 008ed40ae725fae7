/*
 * Launches projectiles, flies them tick by tick and lands them. SpawnProjectile builds an entity
 * whose Projectile component holds duplicates of the caller's lists; ProjectileSystem then passes
 * it to ProjectileUtils::Update until the flight ends, the hit or miss is played, and a countdown
 * destroys the entity. Removing the component frees the duplicates. Calls that spawn or add
 * components may move the store, so pointers into it are fetched again afterwards and records are
 * worked on as copies and written back. The held-settings functions apply the same copy and
 * write-back to settings kept in a one-element heap list.
 */
#include "simulation/combat/Projectiles.h"

#include <cstring>

#include "platform/lockstep/Log.h"
#include "simulation/combat/ProjectileBehaviours.h"
#include "simulation/combat/ProjectileMovement.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/combat/GeneratedRecords.h"
#include "simulation/core/FrameEvents.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/core/MathUtils.h"
#include "simulation/targeting/MovementMethods.h"
#include "simulation/targeting/TargetConditionMethods.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/UnitFactories.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

namespace {

// Goes straight into TargetLock::RemainingTicks, so it counts ticks, and its length in real time
// follows the simulation's tick rate.
constexpr std::uint8_t OpponentSideLockTicks = 60;
// The stats whose final value is baked into a projectile at launch. Maximum health is handled
// apart, at the end of FreezeStats.
constexpr EStatType FrozenStats[] = {EStatType::Damage, EStatType::Range, EStatType::SkillDamage, EStatType::RangeDamage};

// The handle is tested first, so the store is not asked about an invalid one.
bool Exists(Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

// A target that already has a lock keeps its remaining ticks: aiming at it again does not extend
// the lock.
void LockForOpponentSide(Frame& frame, EntityHandle target, const TargetingSettings& targeting) {
  if (targeting.RangeType != ERangeType::OpponentSide || !Exists(frame, target)) return;
  if (frame.Entities().Has<TargetLock>(target)) return;
  frame.Entities().AddOrGet<TargetLock>(target).RemainingTicks = OpponentSideLockTicks;
}

// Turns each final value into a percentage modifier on the projectile's own UnitStats, so later
// changes to the shooter do not reach a shot in flight. A final value of 1.5 becomes 1.5 * 100 -
// 100 = 50, and 0.8 becomes -20. A source without UnitStats leaves the projectile without them
// too.
void FreezeStats(Frame& frame, EntityHandle source, EntityHandle projectile) {
  auto& store = frame.Entities();
  if (!store.Has<UnitStats>(source)) return;
  // Adding a record may move the others of its type, so both source and projectile are looked up
  // by handle at each use below instead of being held by reference.
  store.AddOrGet<UnitStats>(projectile);
  for (const EStatType stat : FrozenStats) {
    const FixedPoint value = store.Get<UnitStats>(source).GetFinalValue(frame, stat);
    // Exactly one would give a modifier of 0, which changes nothing.
    if (value == FixedPoint::OneValue()) continue;
    store.Get<UnitStats>(projectile).AddModifier(frame, stat, EntityHandle::None, FixedPoint::Zero(),
                                                 value * FixedPoint::FromInt(100) - FixedPoint::FromInt(100));
  }
  // Maximum health travels as the source's base modifiers, not as one percentage worked out from
  // its final value.
  store.Get<UnitStats>(source).CopyBaseModifiersToTarget(frame, EStatType::MaximumHealth, store.Get<UnitStats>(projectile));
}

}  // namespace

// Only a target with a Movement component can be found standing still; one that has a transform
// but no Movement goes on to PredictPosition. The entity is looked at only after IsValid has
// passed.
FixedVector3 ProjectileUtils::GetEstimatedTargetPosition(Frame& frame, const TargetPosition& target, FixedPoint time) {
  if (!IsValid(target, frame) || target.Type == TargetPositionType::Position) return target.LastKnownPosition;
  if (!frame.Entities().Has<VeyTransform>(target.Target)) return target.LastKnownPosition;
  if (frame.Entities().Has<Movement>(target.Target) && !Movement::IsMoving(frame, target.Target)) {
    return target.LastKnownPosition;
  }
  return MovementUtils::PredictPosition(frame, target.Target, time);
}

// Takes the settings by value because the view is changed below. The order of the steps matters:
// the component is filled and its aim stored before the behaviour is initialised, and the movement
// comes last because it starts from the positions the component holds by then.
EntityHandle ProjectileUtils::SpawnProjectile(Frame& frame, ProjectileSettings settings, PlayerIndex owner,
                                              const TargetPosition& sourcePosition, const TargetPosition& target,
                                              EntityHandle sourceEntity, std::uint8_t level, std::uint8_t upgradeLevel,
                                              lockstep::ListPtr<TargetEffect> targetEffects,
                                              const TargetingSettings& targeting, std::uint8_t variantIndex) {
  auto& store = frame.Entities();
  // The shot takes its facing from the shooter: without one there is nothing to fire from.
  if (!Exists(frame, sourceEntity) || !store.Has<VeyTransform>(sourceEntity)) return EntityHandle::None;
  // Only levels 2 and 3 swap the view; any other level keeps the one in the settings.
  if (settings.HasLevelAnimations) {
    if (upgradeLevel == 3) settings.View = settings.LevelAnimations.ThirdLevelView;
    if (upgradeLevel == 2) settings.View = settings.LevelAnimations.SecondLevelView;
  }
  // Comes after the level views so that the animation for flying targets wins over the level's;
  // the rest of the chosen view stays.
  if (settings.HasFlyingTargetsProjectile && IsValid(target, frame) && Exists(frame, target.Target)) {
    if (const Unit* unit = store.TryGet<Unit>(target.Target); unit != nullptr && unit->MovementSpace == EMovementSpace::Flying) {
      settings.View.Animations = settings.FlyingTargetsProjectileAnimation;
    }
  }
  // Picks the variant of the view only. The movement and the component further down get
  // variantIndex as it was passed in, even when the settings have no variants.
  const std::uint8_t variation = settings.HasVariants && variantIndex != 0 ? variantIndex : 0;
  const EntityHandle entity = CreateProjectile(frame, settings.View, target.Target, sourcePosition.LastKnownPosition, variation);
  if (Animator* animator = store.TryGet<Animator>(entity); animator != nullptr &&
                                                           animator->HasAnimation(frame, ANIMATION_NAME_ENUM::START1)) {
    animator->PlayAnimation(frame, ANIMATION_NAME_ENUM::START1, 0, 0);
  }
  if (VeyTransform* transform = store.TryGet<VeyTransform>(entity)) {
    transform->Direction = store.Get<VeyTransform>(sourceEntity).Direction;
  }
  // Replaces the facing just copied from the shooter. A draw of 0.5 or less faces along +X, a
  // larger one along -X.
  if (HasFlag(settings.Flags, EProjectileFlags::StartInRandomDirection)) {
    const FixedPoint r = MathUtils::GetRandomNumber01(frame);
    const FixedPoint x = r <= FixedPoint::Half() ? FixedPoint::OneValue() : -FixedPoint::OneValue();
    EntityExtensions::SetDirection(entity, frame, FixedVector3{x, FixedPoint::Zero(), FixedPoint::Zero()});
  }
  store.AddOrGet<Owner>(entity).Player = owner;

  Projectile& projectile = store.AddOrGet<Projectile>(entity);
  projectile.Level = level;
  projectile.UpgradeLevel = upgradeLevel;
  projectile.SourceEntity = sourceEntity;
  projectile.SourcePosition = sourcePosition;
  projectile.TargetPosition = target;
  // Decided once, at launch. Neither SetTarget nor the disabled-target step in Update changes it,
  // so a shot fired at an entity is still judged as such after it loses that entity.
  projectile.TargetFloor = !target.Target.IsValid();
  projectile.Movement = settings.Movement;
  ProjectileSettings kept{};
  // Clears the padding as well, so the stored bytes depend only on the fields copied below.
  // Behaviour, MissEffects and Movement stay zero in this copy because the component keeps them in
  // fields of its own; copying their handles here would give one list two holders.
  std::memset(static_cast<void*>(&kept), 0, sizeof kept);
  kept.HasLevelAnimations = settings.HasLevelAnimations;
  kept.LevelAnimations = settings.LevelAnimations;
  kept.HasCustomTargetAttachPoint = settings.HasCustomTargetAttachPoint;
  kept.HasCustomSourceAttachPoint = settings.HasCustomSourceAttachPoint;
  kept.TargetAttachPoint = settings.TargetAttachPoint;
  kept.Flags = settings.Flags;
  kept.HasVariants = settings.HasVariants;
  kept.View = settings.View;
  projectile.ProjectileSettings = kept;
  // Deinitialize frees the behaviour, both lists and the targeting, so each must be a duplicate: a
  // shared handle would free the caller's data along with the projectile.
  projectile.Behaviour = ProjectileBehaviours::Duplicate(frame, settings.Behaviour);
  projectile.MissEffects = FrameListExtensions::DuplicateList(settings.MissEffects, frame);
  projectile.TargetEffects = TargetEffectUtils::DuplicateList(frame, targetEffects);
  TargetingSettings copied = Duplicate(targeting, frame);
  // The projectile's own targeting drops the minimum distance set for the shooter; the other
  // limits are kept.
  copied.MinDistance = lockstep::FixedVector2{};
  store.Get<Projectile>(entity).TargetingSettings = copied;

  FreezeStats(frame, sourceEntity, entity);

  // The flight time comes from the settings, as the movement has not been initialised yet. The
  // attach point's offset is added after the prediction, so the shot heads for that point on the
  // target where the target is expected to be.
  FixedVector3 aim = GetEstimatedTargetPosition(frame, target, ProjectileMovement::GetEstimatedDuration(settings.Movement));
  if (Exists(frame, target.Target)) {
    if (const AttachPoints* points = store.TryGet<AttachPoints>(target.Target)) {
      aim = aim + points->GetOffset(settings.HasCustomTargetAttachPoint ? settings.TargetAttachPoint : EAttachPoint::Target);
    }
  }
  if (const SpawnCountItem* item = store.TryGet<SpawnCountItem>(sourceEntity)) {
    // Read out before the add: adding a component of the same type may move the record that item
    // points to. The Spawner copy further down is there for the same reason.
    const EntityHandle spawner = item->Spawner;
    store.AddOrGet<SpawnCountItem>(entity).Spawner = spawner;
  }
  store.Get<Projectile>(entity).TargetPosition.LastKnownPosition = aim;
  if (settings.DieWithParent) {
    AddChild(frame, sourceEntity, entity, EAttachPoint::Target, {.isDynamic = true, .preventMovement = true});
  }
  if (HasFlag(settings.Flags, EProjectileFlags::SpawnsWaveCreep)) store.AddOrGet<WaveCreep>(entity);
  if (const Spawner* spawner = store.TryGet<Spawner>(sourceEntity)) {
    const Spawner copy = *spawner;
    Spawner& own = store.AddOrGet<Spawner>(entity);
    own.Entity = copy.Entity;
    own.Type = copy.Type;
  }
  // A snapshot of the target's path at launch, so it can still be read once the target is gone;
  // later changes to that path do not reach it.
  if (Exists(frame, target.Target)) {
    if (const FollowPath* path = store.TryGet<FollowPath>(target.Target)) {
      FollowPathData data{};
      data.Flags = path->Flags;
      data.SourceNode = path->SourceNode;
      data.TargetNode = path->TargetNode;
      data.PathPlayer = path->PathPlayer;
      data.FollowOpponentPath = path->FollowOpponentPath;
      data.FollowPathBackwards = path->FollowPathBackwards;
      data.PathInstance = path->PathInstance;
      data.SourcePosition = path->SourcePosition;
      data.TargetPosition = path->TargetPosition;
      store.Get<Projectile>(entity).TargetFollowPathData = data;
    }
  }
  store.Get<Projectile>(entity).HasReachedDestination = false;
  // Initialised as a copy and written back, since the call may add components and move the record.
  // The positions are read only afterwards, so the movement sees any change the behaviour made to
  // them.
  ProjectileBehaviour behaviour = store.Get<Projectile>(entity).Behaviour;
  ProjectileBehaviours::Initialize(frame, behaviour, entity);
  Projectile& initialized = store.Get<Projectile>(entity);
  initialized.Behaviour = behaviour;
  const TargetPosition from = initialized.SourcePosition;
  const TargetPosition to = initialized.TargetPosition;
  MovementBehavior movement = initialized.Movement;
  ProjectileMovement::Initialize(frame, movement, entity, from, to, variantIndex);
  // The start of the movement may have removed the component, so it is looked up again. The handle
  // is returned either way.
  if (Projectile* live = store.TryGet<Projectile>(entity)) {
    live->Movement = movement;
    live->VariantIndex = variantIndex;
  }
  return entity;
}

bool ProjectileUtils::IsTargetValid(Frame& frame, const Projectile& projectile, EntityHandle target) {
  if (projectile.TargetFloor) return true;
  if (!Exists(frame, target)) return false;
  const Health* health = frame.Entities().TryGet<Health>(target);
  return health == nullptr || health->IsAlive();
}

// Replaces the aim and locks the new target where the targeting asks for it; a lock on the
// previous target is not lifted here.
void ProjectileUtils::SetTarget(Frame& frame, Projectile& projectile, const TargetPosition& target,
                                const TargetingSettings& targeting) {
  projectile.TargetPosition = target;
  LockForOpponentSide(frame, target.Target, targeting);
  ProjectileMovement::OnReseekTarget(projectile.Movement);
}

// One tick: let go of a disabled target, update the behaviour, then either count down after
// arrival or move, and on arrival play the hit or the miss. Each step that can remove the
// component is followed by a new lookup and an early return.
void ProjectileUtils::Update(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  Projectile* projectile = store.TryGet<Projectile>(entity);
  if (projectile == nullptr) return;
  const EntityHandle aimed = projectile->TargetPosition.Target;
  if (Exists(frame, aimed)) {
    if (const Target* target = store.TryGet<Target>(aimed); target != nullptr && target->IsDisabled) {
      // The shot flies on to the last known position. With no target entity left, IsTargetValid is
      // false for a shot fired at an entity, so it ends as a miss if it has miss effects.
      projectile->TargetPosition.Target = EntityHandle::None;
      projectile->TargetPosition.Type = TargetPositionType::Position;
    }
  }
  // The kind reads the component as it stands now (what it spawns may move the store); a plain
  // projectile has nothing to update and is not copied.
  if (const std::int32_t kind = projectile->Behaviour.Field();
      kind > ProjectileBehaviour::DEFAULT && kind <= ProjectileBehaviour::RICOCHET) {
    const Projectile snapshot = *projectile;
    ProjectileBehaviours::Update(frame, entity, snapshot);
    projectile = store.TryGet<Projectile>(entity);
    if (projectile == nullptr) return;
  }
  // The countdown starts on the tick after arrival. Even a remaining time of 0 therefore leaves
  // HasReachedDestination readable for the rest of the arrival tick, which ReturningProjectile
  // relies on when it polls the flag.
  if (projectile->HasReachedDestination) {
    projectile->HasReachedDestinationRemainingTimeToDestroy =
        projectile->HasReachedDestinationRemainingTimeToDestroy - frame.DeltaTime();
    if (projectile->HasReachedDestinationRemainingTimeToDestroy <= FixedPoint::Zero()) store.Destroy(entity);
    return;
  }
  MovementBehavior movement = projectile->Movement;
  const bool travelling = ProjectileMovement::Move(frame, movement, entity, projectile->TargetPosition.Target,
                                                   projectile->TargetPosition.LastKnownPosition);
  projectile = store.TryGet<Projectile>(entity);
  if (projectile == nullptr) return;
  projectile->Movement = movement;
  // With hitDisabled set, an arrival has no result: HasReachedDestination stays false and Move is
  // asked again next tick.
  if (travelling || projectile->hitDisabled) return;

  const TargetPosition target = projectile->TargetPosition;
  lockstep::FrameList<VisualEffectSettings> misses;
  const bool hasMisses = frame.Heap().TryResolve(projectile->MissEffects, misses) && misses.Count() > 0;
  // A miss needs both miss effects and an invalid target. Without miss effects the target effects
  // are applied even when the target is dead or gone.
  if (!hasMisses || IsTargetValid(frame, *projectile, target.Target)) {
    const lockstep::ListPtr<TargetEffect> effects = projectile->TargetEffects;
    TargetEffectUtils::ApplyEffects(frame, effects, EntityExtensions::Owner(entity, frame), entity, target,
                                    EDamageRangeType::Range, FixedPoint::Zero(), ERangeType::FiniteRange);
  } else {
    // The miss shows where the projectile is, on the ground, in its own variant.
    const FixedVector3 at = store.Has<VeyTransform>(entity) ? store.Get<VeyTransform>(entity).Position : FixedVector3{};
    VisualEffectUtils::SpawnVisualEffects(
        frame, projectile->MissEffects,
        {.at = FixedVector3{at.X, at.Y, FixedPoint::Zero()}, .variant = projectile->VariantIndex});
  }
  // The effects may have destroyed this very projectile.
  projectile = store.TryGet<Projectile>(entity);
  if (projectile == nullptr) return;
  FixedPoint remaining = ProjectileMovement::GetTimeToLiveAfterProjectileArrives(projectile->Movement);
  if (const Particle* particle = store.TryGet<Particle>(entity)) {
    // The longer of the two times wins: 0.5 from the movement and 2 from the particle keep the
    // entity for 2.
    remaining = std::max(remaining, particle->CustomTTLAfterProjectileArrives);
  }
  projectile->HasReachedDestinationRemainingTimeToDestroy = remaining;
  projectile->HasReachedDestination = true;
  if (store.Has<Particle>(entity)) {
    if (Animator* animator = store.TryGet<Animator>(entity)) animator->Disable();
  }
  events::OnProjectileReachedDestination(frame.Events(), frame.IsVerified(), frame.Number(), entity);
}

// Frees what SpawnProjectile duplicated. The handles are zeroed so that the component does not go
// on naming freed lists.
void ProjectileUtils::Deinitialize(Frame& frame, Projectile& projectile) {
  TargetEffectUtils::DeinitializeList(frame, projectile.TargetEffects);
  projectile.TargetEffects.Handle = 0;
  frame.Heap().Free(projectile.MissEffects);
  projectile.MissEffects.Handle = 0;
  ProjectileBehaviours::Deinitialize(frame, projectile.Behaviour);
  Deinitialize(projectile.TargetingSettings, frame);
}

// The behaviour is the only part that needs setting up. It is changed in place, so a caller
// working on a copy has to store that copy back.
void ProjectileUtils::InitializeSettings(Frame& frame, ProjectileSettings& settings, EntityHandle entity) {
  ProjectileBehaviours::Initialize(frame, settings.Behaviour, entity);
}

// Also frees MissEffects, which InitializeSettings does not allocate, so the settings passed in
// must be the list's only owner.
void ProjectileUtils::DeinitializeSettings(Frame& frame, ProjectileSettings& settings) {
  frame.Heap().Free(settings.MissEffects);
  settings.MissEffects.Handle = 0;
  ProjectileBehaviours::Deinitialize(frame, settings.Behaviour);
}

// The fallback is one shared constant, so the returned reference refers to a real object even
// without a list.
const ProjectileSettings& ProjectileUtils::HeldSettings(Frame& frame, lockstep::ListPtr<ProjectileSettings> held) {
  static const ProjectileSettings none{};
  lockstep::FrameListView<ProjectileSettings> view;
  if (!frame.Heap().TryView(held, view) || view.Empty()) return none;
  return view[0];
}

// Copies the record with its inner list handles as they are. The lists behind them are not
// duplicated, so either the caller or the held record may free them, not both.
lockstep::ListPtr<ProjectileSettings> ProjectileUtils::HoldSettings(Frame& frame, const ProjectileSettings& settings) {
  const lockstep::ListPtr<ProjectileSettings> held = frame.Heap().AllocateList<ProjectileSettings>(1);
  frame.Heap().ResolveList(held).Add(settings);
  return held;
}

// Overwrites the element without freeing anything the old one owned; it suits writing back a
// changed copy of the same settings.
void ProjectileUtils::SetHeldSettings(Frame& frame, lockstep::ListPtr<ProjectileSettings> held, const ProjectileSettings& settings) {
  lockstep::FrameList<ProjectileSettings> list;
  if (frame.Heap().TryResolve(held, list) && list.Count() > 0) list.Set(0, settings);
}

void ProjectileUtils::InitializeHeldSettings(Frame& frame, lockstep::ListPtr<ProjectileSettings>& held, EntityHandle entity) {
  lockstep::FrameList<ProjectileSettings> list;
  if (!frame.Heap().TryResolve(held, list)) {
    held = HoldSettings(frame, ProjectileSettings{});
  } else if (list.Count() == 0) {
    list.Add(ProjectileSettings{});
  }
  // Taken as a copy because the set-up may allocate, and the reference from HeldSettings lasts
  // only until the heap changes.
  ProjectileSettings settings = HeldSettings(frame, held);
  InitializeSettings(frame, settings, entity);
  SetHeldSettings(frame, held, settings);
}

// What the settings own goes first: once the list is freed, their handles can no longer be read.
void ProjectileUtils::DeinitializeHeldSettings(Frame& frame, lockstep::ListPtr<ProjectileSettings>& held) {
  lockstep::FrameList<ProjectileSettings> list;
  if (frame.Heap().TryResolve(held, list) && list.Count() > 0) {
    ProjectileSettings settings = list.Get(0);
    DeinitializeSettings(frame, settings);
  }
  frame.Heap().Free(held);
  held.Handle = 0;
}

// Compares raw bytes, padding included, so one nonzero byte anywhere keeps the list. An empty list
// skips the loop and is freed as well.
void ProjectileUtils::DropZeroHeldSettings(Frame& frame, lockstep::ListPtr<ProjectileSettings>& held) {
  lockstep::FrameListView<ProjectileSettings> view;
  if (!frame.Heap().TryView(held, view)) return;
  static const ProjectileSettings none{};
  for (const ProjectileSettings& settings : view) {
    if (std::memcmp(&settings, &none, sizeof none) != 0) return;
  }
  frame.Heap().Free(held);
  held.Handle = 0;
}

// Passes on the handle, not the reference it is given, because Update may spawn or destroy
// entities and looks the component up itself.
void ProjectileSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Projectile>([&](EntityHandle entity, Projectile&) { ProjectileUtils::Update(frame, entity); });
}

// The last point at which the component's list handles can be read, so its lists have to be freed
// here.
void ProjectileSystem::OnRemoved(Frame& frame, EntityHandle, Projectile* component) {
  ProjectileUtils::Deinitialize(frame, *component);
}

}  // namespace sim
