/*
 * Gives projectiles their special flight behaviour: a cluster releases sub-projectiles, a seeker
 * changes target on its way, and a ricochet sends a new projectile on from the one that arrived.
 * The public functions at the end pick the kind by the record's tag and cover its life from
 * Initialize and Configure through Update to Deinitialize, with Duplicate for copies. Update reads
 * flight data from a snapshot but keeps timers and flags in the live component, which it writes
 * back at the end. A record owns the heap lists it names, so copying one means duplicating its
 * lists, and dropping one means freeing them.
 */
#include "simulation/combat/ProjectileBehaviours.h"

#include <cstring>
#include <vector>

#include "simulation/combat/ProjectileMovement.h"
#include "simulation/combat/Projectiles.h"
#include "simulation/combat/AttackCycles.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/core/MathUtils.h"
#include "simulation/units/PrototypeAssets.h"
#include "simulation/definitions/PrototypeChecks.h"
#include "simulation/targeting/TargetConditionMethods.h"
#include "simulation/targeting/TargetMethods.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim::ProjectileBehaviours {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::FrameList;
using lockstep::ListPtr;

namespace {

// No room until the first entry; the lists grow to what the owner uses.
constexpr std::int32_t ListCapacity = 0;

// IsValid comes first, so that an unset handle is not looked up in the store.
bool Exists(Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

template <typename T>
void FreeList(Frame& frame, ListPtr<T>& list) {
  // Clearing the handle afterwards makes a second call do nothing, and keeps the record from
  // naming a freed list.
  if (!list.IsNone()) frame.Heap().Free(list);
  list.Handle = 0;
}

template <typename T>
T Zeroed() {
  T value;
  // Clears all bytes, padding included, which an ordinary default value does not promise. Use it
  // only for plain records that may be written bytewise; handles then start as 0, which means no
  // list.
  std::memset(static_cast<void*>(&value), 0, sizeof value);
  return value;
}

// ---------------------------------------------------------------- Cluster

void InitializeCluster(Frame& frame, ProjectileBehaviour_Cluster& self) {
  // The release flag and the timer start afresh, so a record copied from a cluster that has
  // already released can release again.
  self.HasReachedClusterEvent = false;
  self.TimeLeftToSpawnCluster = self.TimeToSpawn;
  // Each record owns its Targets (Duplicate never shares one), so a list already held is freed
  // rather than lost.
  FreeList(frame, self.Targets);
  self.Targets = frame.Heap().AllocateList<TargetPosition>(ListCapacity);
  MaterializationContext context{};
  // Effects are built from the asset only if the record holds none. A duplicate that arrives with
  // its list keeps it, together with the values configured in it.
  if (self.hasDifferentEffectsThanParent && self.TargetEffects.IsNone()) {
    self.TargetEffects = frame.Heap().AllocateList<TargetEffect>(ListCapacity);
    if (const auto* list = frame.Assets().Get<TargetEffectList>(self.TargetEffectsSettings)) {
      for (const TargetEffect_Prototype& prototype : list->List) {
        auto effect = Zeroed<TargetEffect>();
        prototype.Materialize(frame, effect, context);
        // The list is resolved for each addition, since building an effect is given the frame and
        // can allocate on the same heap.
        frame.Heap().ResolveList(self.TargetEffects).Add(effect);
      }
    }
  }
  // The targeting is rebuilt from its asset whatever the record held: the copy a projectile
  // received is freed first.
  Deinitialize(self.Targeting, frame);
  self.Targeting = Zeroed<TargetingSettings>();
  // Without targets of its own the cluster keeps a zeroed Targeting, which owns nothing.
  if (self.HasDifferentTargets) {
    if (const auto* definition = frame.Assets().Get<TargetingDefinition>(self.TargetingDefinition)) {
      definition->Targeting.Materialize(frame, self.Targeting, context);
    }
  }
}

void ConfigureCluster(Frame& frame, ProjectileBehaviour_Cluster& self, EntityHandle entity,
                      const IConfiguration& configuration, std::int32_t level, std::int32_t upgradeLevel) {
  AttackCycles::Read(configuration, "clusterCount", level, self.SpawnCount);
  // Initialize has to run before this, because it rebuilds Targeting from the asset and would
  // discard a Range read earlier. The effects below likewise exist only once Initialize has built
  // them or a duplicate brought them.
  if (self.HasDifferentTargets) AttackCycles::Read(configuration, "clusterRange", level, self.Targeting.Range);
  if (!self.hasDifferentEffectsThanParent || self.TargetEffects.IsNone()) return;
  static_cast<void>(entity);
  FrameList<TargetEffect> effects;
  if (!frame.Heap().TryResolve(self.TargetEffects, effects)) return;
  for (std::int32_t i = 0; i < effects.Count(); ++i) {
    TargetEffect effect = effects.Get(i);
    const IConfiguration* child = nullptr;
    // An effect with no section under its key keeps its values.
    if (!configuration.TryGetValue(TargetEffectUtils::GetConfigurationKey(effect), child) || child == nullptr) continue;
    TargetEffectUtils::Configure(frame, effect, *child, level, upgradeLevel);
    // The effect was configured as a copy and takes hold only once it is set back.
    frame.Heap().ResolveList(self.TargetEffects).Set(i, effect);
  }
}

void DeinitializeCluster(Frame& frame, ProjectileBehaviour_Cluster& self) {
  if (self.HasDifferentTargets) Deinitialize(self.Targeting, frame);
  // Zeroed after its lists are released, so that the record no longer names them.
  self.Targeting = Zeroed<TargetingSettings>();
  TargetEffectUtils::DeinitializeList(frame, self.TargetEffects);
  self.TargetEffects.Handle = 0;
  FreeList(frame, self.MissEffects);
  FreeList(frame, self.OnCreateEffects);
  FreeList(frame, self.Targets);
  FreeList(frame, self.ClusterMovement);
}

// The plain copy shares all handles with the source. Each list is then replaced by a duplicate,
// because otherwise deinitializing one record would free lists the other still uses. A list field
// added to the record needs a line here and one in DeinitializeCluster.
ProjectileBehaviour_Cluster DuplicateCluster(Frame& frame, const ProjectileBehaviour_Cluster& source) {
  ProjectileBehaviour_Cluster copy = source;
  copy.TargetEffects = TargetEffectUtils::DuplicateList(frame, source.TargetEffects);
  copy.MissEffects = FrameListExtensions::DuplicateList(source.MissEffects, frame);
  copy.OnCreateEffects = FrameListExtensions::DuplicateList(source.OnCreateEffects, frame);
  copy.ClusterMovement = FrameListExtensions::DuplicateList(source.ClusterMovement, frame);
  copy.Targeting = Duplicate(source.Targeting, frame);
  // The shared handle is dropped first, so an empty source list leaves the copy with none.
  copy.Targets.Handle = 0;
  if (AttackCycles::CountOf(frame, source.Targets) > 0) {
    copy.Targets = FrameListExtensions::DuplicateList(source.Targets, frame);
  }
  return copy;
}

// The sub-projectiles' movement lives out of line, the one element of its list; a record built
// without it gives them none, as an unset in-place value did.
MovementBehavior ClusterMovementOf(Frame& frame, const ProjectileBehaviour_Cluster& self) {
  if (AttackCycles::CountOf(frame, self.ClusterMovement) == 0) return Zeroed<MovementBehavior>();
  return AttackCycles::ViewOf(frame, self.ClusterMovement)[0];
}

// Shows the creation effects, fills Targets and then fires the sub-projectiles at them. The parent
// must have a transform, whose position is copied because spawning can move the components.
void SpawnCluster(Frame& frame, ProjectileBehaviour_Cluster& self, EntityHandle parent, const Projectile& snapshot) {
  auto& store = frame.Entities();
  const FixedVector3 at = store.Get<VeyTransform>(parent).Position;
  VisualEffectUtils::SpawnVisualEffects(
      frame, self.OnCreateEffects,
      {.source = parent, .target = snapshot.TargetPosition.Target, .targetPosition = Zeroed<TargetPosition>()});
  // Targets is working space for this release; entries from an earlier use must not be aimed at.
  AttackCycles::ClearList(frame, self.Targets);
  if (self.HasDifferentTargets) {
    const EntityHandle source = self.EnableMultiShot ? EntityHandle::None : snapshot.TargetPosition.Target;
    const TargetSearcher::LentLists lists(frame);
    const TargetSearcher::TargetList& found =
        TargetSearcher::FindTargets(frame, FixedVector2{at.X, at.Y}, EntityExtensions::Owner(parent, frame),
                                    self.Targeting, source, false, nullptr, EAbilityTargetType::Ranged, *lists);
    for (const EntityHandle target : found) {
      AttackCycles::AddTo(frame, self.Targets, CreateTargetPosition(frame, target, EAttachPoint::Floor, FixedVector3{}));
    }
  } else {
    AttackCycles::AddTo(frame, self.Targets, snapshot.TargetPosition);
  }
  const std::int32_t count = AttackCycles::CountOf(frame, self.Targets);
  // Also protects the remainder by count further down from a division by zero. The creation
  // effects have been shown by then, even if nothing is fired.
  if (count == 0 || self.SpawnCount <= FixedPoint::Zero()) return;

  // If the shooter is gone, the parent projectile stands in for it, as the owner is read from this
  // entity.
  const EntityHandle shooter = Exists(frame, snapshot.SourceEntity) ? snapshot.SourceEntity : parent;
  // Behaviour is not set below and so stays zeroed: sub-projectiles do not inherit the cluster
  // behaviour, which would make them release clusters in turn.
  auto settings = Zeroed<ProjectileSettings>();
  settings.View = self.View;
  settings.HasLevelAnimations = snapshot.ProjectileSettings.HasLevelAnimations;
  settings.LevelAnimations = snapshot.ProjectileSettings.LevelAnimations;
  settings.MissEffects = self.MissEffects;
  settings.Movement = ClusterMovementOf(frame, self);
  TargetPosition from = Zeroed<TargetPosition>();
  from.LastKnownPosition = at;
  // The cluster's own effects replace the parent's altogether; the two lists are not merged.
  const ListPtr<TargetEffect> effects = self.hasDifferentEffectsThanParent ? self.TargetEffects : snapshot.TargetEffects;
  const FixedPoint elapsed = ProjectileMovement::GetCurrentTime(snapshot.Movement);
  std::int32_t i = 0;
  // A fractional SpawnCount rounds up: with 2.5 the values 0, 1 and 2 of k - 1 pass, so up to
  // three are fired. The index i runs apart from k because it may wrap.
  for (std::int32_t k = 1; FixedPoint::FromInt(k - 1) < self.SpawnCount; ++k, ++i) {
    if (self.HasDifferentTargets) {
      // Without multi-shot the last target found gets no sub-projectile.
      if (i >= count - 1 && !self.EnableMultiShot) return;
      // With multi-shot, three targets and a SpawnCount of 5, the targets hit are 0, 1, 2, 0 and
      // 1.
      if (i >= count) i = 0;
    }
    // When the parent's target is the only entry, i % count stays 0 while i itself keeps rising,
    // so the alternation of sides below still works.
    TargetPosition aim = AttackCycles::ViewOf(frame, self.Targets)[i % count];
    if (self.ClusterSpawnType == EClusterSpawnType::SpawnOnTime) {
      // Timed clusters fan out evenly: around X 10 with an offset of 2, the aims are 12, 8, 12 and
      // so on. The other kinds scatter at random within the offset on either side.
      aim.LastKnownPosition.X = (i % 2 == 0) ? aim.LastKnownPosition.X + self.xOffset : aim.LastKnownPosition.X - self.xOffset;
    } else {
      aim.LastKnownPosition.X = aim.LastKnownPosition.X + MathUtils::GetRandomNumber(frame, -self.xOffset, self.xOffset);
    }
    // An aim that was shifted is marked as a position so that the shifted point counts, although
    // its Target still names the entity.
    if (self.xOffset > FixedPoint::Zero()) aim.Type = TargetPositionType::Position;
    const EntityHandle child =
        ProjectileUtils::SpawnProjectile(frame, settings, EntityExtensions::Owner(shooter, frame), from, aim, shooter,
                                         snapshot.Level, snapshot.UpgradeLevel, effects, snapshot.TargetingSettings, 0);
    // Drawn before the child is checked, so the random calls made per sub-projectile do not depend
    // on whether the spawn succeeded.
    const FixedPoint factor = MathUtils::GetRandomNumber(frame, self.MinSpeedDelay, self.MaxSpeedDelay);
    if (Projectile* spawned = Exists(frame, child) ? store.TryGet<Projectile>(child) : nullptr) {
      // The child takes over the parent's clock, and the factor sets how much flight is left. With
      // 2 seconds elapsed and a factor of 1.5, its duration is 3 and its time 2, which leaves 1
      // second; a smaller factor arrives sooner.
      ProjectileMovement::SetDuration(spawned->Movement, elapsed * factor);
      ProjectileMovement::SetCurrentTime(spawned->Movement, elapsed);
    }
  }
}

void UpdateCluster(Frame& frame, ProjectileBehaviour_Cluster& self, EntityHandle entity, const Projectile& snapshot) {
  // A cluster releases once; after that the parent merely flies on.
  if (self.HasReachedClusterEvent) return;
  bool release = false;
  switch (self.ClusterSpawnType) {
    case EClusterSpawnType::SpawnOnBirth: release = true; break;
    case EClusterSpawnType::SpawnOnTime:
      // Only this kind uses the timer. With 0.2 left and a tick of 0.1, the release comes on the
      // second update.
      self.TimeLeftToSpawnCluster = self.TimeLeftToSpawnCluster - frame.DeltaTime();
      release = self.TimeLeftToSpawnCluster <= FixedPoint::Zero();
      break;
    default: release = snapshot.HasReachedDestination; break;
  }
  if (!release) return;
  SpawnCluster(frame, self, entity, snapshot);
  // Set even when no target was found, so a failed release is not tried again on the next tick.
  self.HasReachedClusterEvent = true;
}

// ---------------------------------------------------------------- SeekTarget

TargetingSettings AllScreenRetargetSettings(const TargetingSettings& source) {
  // Widens the search to the whole screen while keeping the filters, the sorting and the counts of
  // the source. Fields not named here stay zero, so a new targeting field that matters for seeking
  // must be added by hand. The conditions are taken over as they are and not duplicated.
  auto settings = Zeroed<TargetingSettings>();
  settings.RangeType = ERangeType::AllScreen;
  settings.Alliance = source.Alliance;
  settings.Flags = source.Flags;
  settings.Movement = source.Movement;
  settings.Range = source.Range;
  settings.FillTargetCount = source.FillTargetCount;
  settings.MaxTargetCount = source.MaxTargetCount;
  settings.Sorting = source.Sorting;
  settings.IgnoreSelf = source.IgnoreSelf;
  settings.ExtraConditions = source.ExtraConditions;
  return settings;
}

void ReSeekTarget(Frame& frame, const ProjectileBehaviour_SeekTarget& self, EntityHandle entity,
                  const TargetingSettings& targeting) {
  Projectile* projectile = frame.Entities().TryGet<Projectile>(entity);
  if (projectile == nullptr) return;
  const EntityHandle old = projectile->TargetPosition.Target;
  // The search is centred on SourcePosition, which Initialize recorded at launch, and not on where
  // the projectile is now. The temporary lists last until the end of this statement, which is
  // enough because the result is a single handle.
  const EntityHandle found =
      TargetSearcher::FindTarget(frame, FixedVector2{self.SourcePosition.X, self.SourcePosition.Y},
                                 EntityExtensions::Owner(entity, frame), targeting, entity, false, nullptr,
                                 *TargetSearcher::LentLists(frame));
  // The same target again, or none both times, needs no change.
  if (found == old) return;
  projectile = frame.Entities().TryGet<Projectile>(entity);
  if (projectile == nullptr) return;
  // Nothing found: the projectile goes on to where its target was last seen, not to the board's
  // origin, and misses there unless a later search finds a target.
  const TargetPosition next = found.IsValid() ? CreateTargetPosition(frame, found, EAttachPoint::Target, FixedVector3{})
                                              : CreateTargetPosition(projectile->TargetPosition.LastKnownPosition);
  ProjectileUtils::SetTarget(frame, *projectile, next, targeting);
}

void UpdateSeekTarget(Frame& frame, const ProjectileBehaviour_SeekTarget& self, EntityHandle entity,
                      const TargetingSettings& targeting) {
  auto& store = frame.Entities();
  const Projectile* projectile = store.TryGet<Projectile>(entity);
  if (projectile == nullptr) return;
  // The checks below judge this target, the one held when the update began, even if a search has
  // just replaced it on the projectile.
  const EntityHandle old = projectile->TargetPosition.Target;
  // Without KeepTargetOnTravel a search runs on each update, however good the present target is.
  if (!IsValid(projectile->TargetPosition, frame) || !self.KeepTargetOnTravel) ReSeekTarget(frame, self, entity, targeting);
  const Target* target = Exists(frame, old) ? store.TryGet<Target>(old) : nullptr;
  // The old entity is gone or is no target any more. The wider search is the last resort, and the
  // position update at the end is skipped.
  if (target == nullptr) {
    if (self.SeekAllScreenOnSecondReTarget) ReSeekTarget(frame, self, entity, AllScreenRetargetSettings(targeting));
    return;
  }
  const Health* health = store.TryGet<Health>(old);
  // A target without Health cannot be dead, so only IsDisabled rules it out.
  if (target->IsDisabled || (health != nullptr && !health->IsAlive())) ReSeekTarget(frame, self, entity, targeting);
  // Looked up once more, so that the update works on the target now stored in the component, which
  // a search may have changed.
  if (Projectile* live = store.TryGet<Projectile>(entity)) Update(live->TargetPosition, frame);
}

// ---------------------------------------------------------------- Ricochet

void InitializeRicochet(Frame& frame, ProjectileBehaviour_Ricochet& self, EntityHandle entity) {
  Projectile* projectile = frame.Entities().TryGet<Projectile>(entity);
  if (projectile == nullptr) return;
  // A ricochet chain hands its record from projectile to projectile. Init tells the first one,
  // which saves the starting values and opens the list of used targets, from the later ones, which
  // restore or reduce.
  if (!self.Init) {
    self.Init = true;
    self.OriginalCount = self.Count;
    self.OriginalSpawnDelay = self.SpawnDelay;
    FreeList(frame, self.UsedTargets);
    self.UsedTargets = frame.Heap().AllocateList<EntityHandle>(ListCapacity);
  } else {
    // The record comes from the previous projectile with its delay already run down, so the full
    // delay is put back.
    self.SpawnDelay = self.OriginalSpawnDelay;
    if (HasFlag(self.Flags, Ricochet_Flags::ReduceDamage)) {
      // A percentage of 0.25 keeps 0.75, so damage of 100 becomes 75. Only damage effects are
      // changed.
      const FixedPoint kept = FixedPoint::OneValue() - self.ReduceDamagePercentage;
      FrameList<TargetEffect> effects;
      if (frame.Heap().TryResolve(projectile->TargetEffects, effects)) {
        for (std::int32_t i = 0; i < effects.Count(); ++i) {
          TargetEffect effect = effects.Get(i);
          if (effect.Field() != TargetEffect::DAMAGE) continue;
          TargetEffect_Damage* damage = effect.Damage();
          damage->MaxDamage = kept * damage->MaxDamage;
          damage->MinDamage = kept * damage->MinDamage;
          effects.Set(i, effect);
        }
      }
      // The flag goes out with the first bounce. Later projectiles receive the reduced effects
      // with the flag cleared, so the damage is not cut again at each bounce.
      self.Flags = self.Flags & ~Ricochet_Flags::ReduceDamage;
    }
  }
  // Each projectile of the chain uses up one, the first included. With a Count of 3 at the start
  // the projectiles hold 2, 1 and 0, and the last one stops, which makes two ricochets. Count must
  // be at least 1 on entry, since 0 would wrap to 255.
  self.Count = static_cast<std::uint8_t>(self.Count - 1);
  // The target is recorded when the projectile sets out, so the search on arrival already leaves
  // it out.
  AttackCycles::AddTo(frame, self.UsedTargets, projectile->TargetPosition.Target);
}

void ConfigureRicochet(ProjectileBehaviour_Ricochet& self, const IConfiguration& configuration, std::int32_t level) {
  AttackCycles::Read(configuration, "reduceDamagePercentage", level, self.ReduceDamagePercentage);
  FixedPoint count{};
  if (configuration.TryGetValue("ricochetCount", level, count)) {
    // One is added for the first projectile, which takes its share in InitializeRicochet: a
    // ricochetCount of 2 is stored as 3. The sum must fit in a byte.
    self.Count = static_cast<std::uint8_t>(count.AsInt() + 1);
  }
  AttackCycles::Read(configuration, "ricochetRange", level, self.Range);
}

void UpdateRicochet(Frame& frame, ProjectileBehaviour_Ricochet& self, EntityHandle entity, const Projectile& snapshot) {
  // The delay runs from launch and not from arrival. A flight longer than the delay bounces at
  // once on arrival, while a shorter one waits for the rest.
  if (self.SpawnDelay >= FixedPoint::Zero()) self.SpawnDelay = self.SpawnDelay - frame.DeltaTime();
  if (!snapshot.HasReachedDestination || self.MadeRicochet || self.SpawnDelay > FixedPoint::Zero()) return;
  // Set before the search, so there is one attempt: if no new target is found, the chain ends
  // here.
  self.MadeRicochet = true;
  self.SpawnDelay = self.OriginalSpawnDelay;
  if (self.Count == 0) return;
  auto& store = frame.Entities();
  const EntityHandle hit = snapshot.TargetPosition.Target;
  FixedVector3 centre = snapshot.TargetPosition.LastKnownPosition;
  // A target that still exists gives its present position; otherwise the search starts from where
  // it was last seen.
  if (Exists(frame, hit)) {
    if (const VeyTransform* transform = store.TryGet<VeyTransform>(hit)) centre = transform->Position;
  }
  TargetingSettings targeting = snapshot.TargetingSettings;
  // This equals the used targets plus one new one. With an OriginalCount of 3, the first
  // projectile has a Count of 2 and asks for 2, and the second has 1 and asks for 3.
  targeting.MaxTargetCount = static_cast<std::uint8_t>(self.OriginalCount - self.Count + 1);
  targeting.Range = self.Range;
  // The chain's targets, copied out for the search into the scratch list of lists of their own.
  const TargetSearcher::LentLists usedLists(frame);
  TargetSearcher::TargetList& used = (*usedLists).Auxiliary;
  used.clear();
  FrameList<EntityHandle> usedList;
  if (frame.Heap().TryResolve(self.UsedTargets, usedList)) {
    for (std::int32_t i = 0; i < usedList.Count(); ++i) used.push_back(usedList.Get(i));
  }
  const EntityHandle next = TargetSearcher::FindNewTarget(frame, FixedVector2{centre.X, centre.Y},
                                                          EntityExtensions::Owner(entity, frame), targeting, used.data(),
                                                          used.size(), entity, false, nullptr, *TargetSearcher::LentLists(frame));
  if (!next.IsValid()) return;
  const EntityHandle shooter = Exists(frame, snapshot.SourceEntity) ? snapshot.SourceEntity : entity;
  auto settings = Zeroed<ProjectileSettings>();
  settings.View = snapshot.ProjectileSettings.View;
  settings.HasLevelAnimations = snapshot.ProjectileSettings.HasLevelAnimations;
  settings.LevelAnimations = snapshot.ProjectileSettings.LevelAnimations;
  settings.MissEffects = snapshot.MissEffects;
  settings.Movement = snapshot.Movement;
  // The behaviour is taken from the snapshot and not from self, so MadeRicochet, set above on the
  // working record, is still false in the new projectile and it can bounce in turn.
  settings.Behaviour = snapshot.Behaviour;
  auto from = Zeroed<TargetPosition>();
  from.Type = TargetPositionType::Entity;
  from.Target = next;
  // The new projectile sets out from the point where the last one was aimed, although from.Target
  // already names the next target.
  from.LastKnownPosition = snapshot.TargetPosition.LastKnownPosition;
  const TargetPosition aim = CreateTargetPosition(frame, next, EAttachPoint::Target, FixedVector3{});
  static_cast<void>(ProjectileUtils::SpawnProjectile(frame, settings, EntityExtensions::Owner(entity, frame), from, aim,
                                                     shooter, snapshot.Level, snapshot.UpgradeLevel,
                                                     snapshot.TargetEffects, targeting, 0));
}

}  // namespace

void Initialize(Frame& frame, ProjectileBehaviour& behaviour, EntityHandle entity) {
  switch (behaviour.Field()) {
    case ProjectileBehaviour::CLUSTER: InitializeCluster(frame, *behaviour.Cluster()); return;
    case ProjectileBehaviour::SEEKTARGET: {
      auto& store = frame.Entities();
      // A seeker is prepared only on an entity that is a projectile. The animator is optional, and
      // without a transform SourcePosition keeps its value.
      if (!store.Has<Projectile>(entity)) return;
      if (Animator* animator = store.TryGet<Animator>(entity)) animator->RotateToDirection = true;
      if (const VeyTransform* transform = store.TryGet<VeyTransform>(entity)) {
        behaviour.SeekTarget()->SourcePosition = transform->Position;
      }
      return;
    }
    case ProjectileBehaviour::RICOCHET: InitializeRicochet(frame, *behaviour.Ricochet(), entity); return;
    default: return;
  }
}

void Configure(Frame& frame, ProjectileBehaviour& behaviour, EntityHandle entity, const IConfiguration& configuration,
               std::int32_t level, std::int32_t upgradeLevel) {
  switch (behaviour.Field()) {
    case ProjectileBehaviour::CLUSTER:
      ConfigureCluster(frame, *behaviour.Cluster(), entity, configuration, level, upgradeLevel);
      return;
    case ProjectileBehaviour::RICOCHET: ConfigureRicochet(*behaviour.Ricochet(), configuration, level); return;
    default: return;
  }
}

void Update(Frame& frame, EntityHandle projectile, const Projectile& snapshot) {
  const std::int32_t tag = snapshot.Behaviour.Field();
  if (tag == ProjectileBehaviour::SEEKTARGET) {
    // Seeking re-targets the live component; its own record holds nothing that changes.
    UpdateSeekTarget(frame, *snapshot.Behaviour.TrySeekTarget(), projectile, snapshot.TargetingSettings);
    return;
  }
  if (tag != ProjectileBehaviour::CLUSTER && tag != ProjectileBehaviour::RICOCHET) return;
  const Projectile* live = frame.Entities().TryGet<Projectile>(projectile);
  if (live == nullptr) return;
  // Worked on as a copy, since a reference into the component would not survive a spawn. It is
  // taken from the live component because the timers and flags there may be newer than the
  // snapshot.
  ProjectileBehaviour working = live->Behaviour;
  if (tag == ProjectileBehaviour::CLUSTER) {
    UpdateCluster(frame, *working.Cluster(), projectile, snapshot);
  } else {
    UpdateRicochet(frame, *working.Ricochet(), projectile, snapshot);
  }
  // Spawning moves the store: the component is looked up again.
  if (Projectile* again = frame.Entities().TryGet<Projectile>(projectile)) again->Behaviour = working;
}

// Releases the heap lists of the record and leaves its handles cleared. The kinds without lists
// need nothing.
void Deinitialize(Frame& frame, ProjectileBehaviour& behaviour) {
  switch (behaviour.Field()) {
    case ProjectileBehaviour::CLUSTER: DeinitializeCluster(frame, *behaviour.Cluster()); return;
    case ProjectileBehaviour::SEEKTARGET: FreeList(frame, behaviour.SeekTarget()->Targets); return;
    case ProjectileBehaviour::RICOCHET: FreeList(frame, behaviour.Ricochet()->UsedTargets); return;
    default: return;
  }
}

ProjectileBehaviour Duplicate(Frame& frame, const ProjectileBehaviour& behaviour) {
  ProjectileBehaviour copy = behaviour;
  switch (copy.Field()) {
    case ProjectileBehaviour::CLUSTER: *copy.Cluster() = DuplicateCluster(frame, *behaviour.TryCluster()); break;
    case ProjectileBehaviour::SEEKTARGET:
      // Its Targets is never filled; the copy holds none rather than sharing the source's.
      copy.SeekTarget()->Targets.Handle = 0;
      break;
    case ProjectileBehaviour::RICOCHET: {
      auto& self = *copy.Ricochet();
      // Each copy gets its own list, so that chains started from the same record do not exclude
      // one another's targets.
      self.UsedTargets = FrameListExtensions::DuplicateList(behaviour.TryRicochet()->UsedTargets, frame);
      break;
    }
    default: break;
  }
  return copy;
}

}  // namespace sim::ProjectileBehaviours
