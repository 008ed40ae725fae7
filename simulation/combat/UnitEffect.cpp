/*
 * Spawns the units of a unit target effect. Apply settles the target, turns the effect's pattern
 * into a list of entries and runs SpawnOne for each, which creates the unit, joins it to a squad
 * or holder, then sets its delay, lifetime, path, health and stats. What one entry leaves for the
 * next travels in Spawning and in the list of unused delay multipliers. Random draws go through
 * the frame, so their number and order are part of the simulation's result. Initialize and
 * Configure fill the effect beforehand; Duplicate and Deinitialize manage the heap lists it owns.
 */
#include "simulation/combat/UnitEffect.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/combat/SpawnPatterns.h"
#include "simulation/combat/UnitCreation.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/core/GatheredEntities.h"
#include "simulation/core/FrameListExtensions.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/MathUtils.h"
#include "simulation/combat/GeneratedAssets.h"
#include "simulation/definitions/FrameOperations.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/PathQueries.h"
#include "simulation/targeting/SpawnDelay.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/ConfigurationValue.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/FrameUnitOperations.h"
#include "simulation/units/SquadMethods.h"
#include "simulation/units/UnitFactories.h"
#include "simulation/combat/WaveReads.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

namespace {

// How many ticks before a delayed unit becomes active its on-spawn visual effects start.
constexpr std::int32_t OnSpawnViewLeadTicks = 5;

bool Has(const TargetEffect_Unit& effect, EUnitTargetEffectFlags flag) {
  return (static_cast<std::int32_t>(effect.Flags) & static_cast<std::int32_t>(flag)) != 0;
}

// Throws the path errors of the effect; TargetEffectUtils::ApplyEffects logs them and goes on.
[[noreturn]] void PathError(const char* what) { throw std::runtime_error(what); }

// Sets the height to zero along with the new position; a unit without a VeyTransform is left
// alone.
void SetPosition(Frame& frame, EntityHandle unit, FixedVector2 position) {
  if (VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(unit)) {
    transform->Position = FixedVector3{position.X, position.Y, FixedPoint::Zero()};
  }
}

// Call this after the path has been started: the direction is read from the follower's own path
// state.
void FaceAlongPath(Frame& frame, EntityHandle unit) {
  const FollowPath* follow = frame.Entities().TryGet<FollowPath>(unit);
  if (follow == nullptr) return;
  const FixedVector2 direction = follow->GetLookingHorizontalDirection(frame);
  EntityExtensions::SetDirection(unit, frame, FixedVector3{direction.X, direction.Y, FixedPoint::Zero()});
}

// An entity without a PathInstance reads as path number 0, not as an error.
std::uint8_t PathNumberOf(Frame& frame, EntityHandle path) {
  const PathInstance* instance = frame.Entities().TryGet<PathInstance>(path);
  return instance != nullptr ? instance->PathNum : 0;
}

// A sub-path index 0..2 (centre, right, left), drawn with the upper bound excluded.
std::int8_t DrawSubPath(Frame& frame) {
  return static_cast<std::int8_t>(frame.Globals().RngSession.Next(0, Constants::SubPathCount));
}

// The out handle is cleared first, so a frame without a path manager leaves the caller with None.
bool TryGetPath(Frame& frame, std::uint8_t pathNum, std::int8_t subPath, EntityHandle& path) {
  path = EntityHandle::None;
  const PathManager* manager = targeting::PathManagerOf(frame);
  PathInstance instance{};
  return manager != nullptr && manager->TryGetPath(frame, pathNum, subPath, path, instance);
}

// The follower walks the path of the entity it came from: the same path number, in that path's
// current nodes.
void FollowSourcePath(Frame& frame, const TargetEffect_Unit& effect, EntityHandle unit, const FollowPath& pathSource) {
  auto& store = frame.Entities();
  FollowPath& follow = store.Get<FollowPath>(unit);
  // Only ever switched on here: a follower that already walks backwards stays so when the effect
  // doesn't ask for it.
  if (effect.FollowPathBackwards) follow.FollowPathBackwards = true;
  const std::uint8_t pathNum = PathNumberOf(frame, pathSource.PathInstance);
  EntityHandle path = EntityHandle::None;
  // An effect for one unit uses the centre lane 0, while each unit of a larger group draws its own
  // lane further down.
  if (effect.Count == 1) {
    if (effect.InvertPlayerOnFollowPath) follow.FollowOpponentPath = true;
    TryGetPath(frame, pathNum, 0, path);
    const bool backwards = follow.FollowPathBackwards;
    // A backwards walker gets the two nodes swapped. If the source is going from node 3 to node 4,
    // the new unit starts from 4 and heads for 3.
    store.Get<FollowPath>(unit).StartInCurrentNode(frame, unit, path, pathSource.PathPlayer,
                                                   backwards ? pathSource.TargetNode : pathSource.SourceNode,
                                                   backwards ? pathSource.SourceNode : pathSource.TargetNode);
    return;
  }
  // The exception leaves Apply as well, so the entries after this one are not spawned.
  if (!TryGetPath(frame, pathNum, DrawSubPath(frame), path)) PathError("Path/subpath setting invalid");
  store.Get<FollowPath>(unit).StartInCurrentNode(frame, unit, path, pathSource.PathPlayer, pathSource.SourceNode,
                                                 pathSource.TargetNode);
}

// No entity to follow: the unit picks a path of its own near the spawn point.
void FollowChosenPath(Frame& frame, const TargetEffect_Unit& effect, EntityHandle unit, PlayerIndex owner,
                      PlayerIndex sourcePlayer, const TargetPosition& targetPosition, FixedVector3 worldPosition) {
  auto& store = frame.Entities();
  PathManager* manager = targeting::PathManagerOf(frame);
  if (manager == nullptr) PathError("Path/subpath setting invalid");
  const FixedVector2 world{worldPosition.X, worldPosition.Y};
  // Without the alternative-path flag, the path whose start lies closest to the spawn point is
  // taken.
  const PathInstance chosen = Has(effect, EUnitTargetEffectFlags::SpawnOnAlternativePath)
                                  ? manager->GetRandomAlternativePath(frame)
                                  : manager->GetPathWithClosestStartToPosition(frame, world, false);
  // A lane drawn here is used up even if canSelectSubPath replaces it below; skipping the draw
  // would shift every later random result.
  std::int8_t subPath = effect.TargetSubPath ? targetPosition.SubPath : DrawSubPath(frame);
  // The authored lane has the last word, even over a targeted one. Kind 1 gives lane 0 and kind 3
  // gives lane 2.
  if (effect.canSelectSubPath) {
    // The authored kind counts from Random 0; the lane indices from the centre lane 0.
    subPath = effect.SubPath != WaveSubpathType::Random
                  ? static_cast<std::int8_t>(static_cast<std::int32_t>(effect.SubPath) - 1)
                  : DrawSubPath(frame);
  }
  // canSelectSubPath changes the lane only; the path number still comes from the target position
  // or the chosen path.
  const std::uint8_t pathNum = effect.TargetSubPath ? targetPosition.PathNum : chosen.PathNum;
  EntityHandle path = EntityHandle::None;
  if (!TryGetPath(frame, pathNum, subPath, path)) PathError("Path/subpath setting invalid");
  const PathInstance* instance = store.TryGet<PathInstance>(path);
  // Moves the unit to node 0 of its lane before the walk starts. When a spawn distance is set, the
  // distance is then measured back from this point, because the position is read again below.
  if (effect.StartAtSubpathBeginning && instance != nullptr) {
    SetPosition(frame, unit, PathsUtils::GetNodePosition(frame, sourcePlayer, instance->PathNodes, 0, FixedVector2{}));
  }
  // With no spawn distance the unit starts where it stands: between the target's last known nodes
  // for a targeted lane, otherwise through a plain Start.
  if (effect.SpawnDistance == FixedPoint::Zero()) {
    if (effect.TargetSubPath) {
      store.Get<FollowPath>(unit).StartInCurrentNode(frame, unit, path, PathsUtils::GetPathPlayer(world),
                                                     targetPosition.LastKnownNodeSource,
                                                     targetPosition.LastKnownNodeTarget);
    } else {
      store.Get<FollowPath>(unit).Start(frame, unit, path, PathsUtils::GetPathPlayer(world));
    }
    // Needs the path started just above, otherwise the direction would not be that of the new
    // path.
    FaceAlongPath(frame, unit);
    return;
  }
  // Walking back along the path needs its nodes, so a missing instance is an error here, whereas
  // the branch above can do with the handle alone.
  if (instance == nullptr) PathError("pathPointer setting invalid");
  const VeyTransform* transform = store.TryGet<VeyTransform>(unit);
  const FixedVector2 here = transform != nullptr ? FixedVector2{transform->Position.X, transform->Position.Y} : FixedVector2{};
  // The position is converted for the owner before it is measured along the path nodes.
  const FixedVector2 onBoard = PathsUtils::InvertYForPlayer(owner, 0, here);
  int node = targetPosition.LastKnownNodeSource;
  const FixedVector2 back = instance->GetPositionAfterMovementBackwardsOnPath(
      frame, onBoard, targetPosition.LastKnownNodeTarget, effect.SpawnDistance, node);
  const FixedVector2 centred = PathQueries::GetCenteredPostion(frame, pathNum, back, owner.Index());
  lockstep::FrameList<EntityHandle> nodes;
  const int nodeCount = frame.Heap().TryResolve(instance->PathNodes, nodes) ? nodes.Count() : 0;
  // The node after the starting one, kept inside the list: with 10 nodes, node 4 gives 5 and node
  // 9 stays at 9. An empty or unresolved list gives 0.
  const int next = std::max(0, std::min(node + 1, nodeCount - 1));
  store.Get<FollowPath>(unit).StartInCurrentNode(frame, unit, path, owner, static_cast<std::uint8_t>(node),
                                                 static_cast<std::uint8_t>(next));
  // Written after StartInCurrentNode, so that the centred point is the position the unit ends up
  // with.
  SetPosition(frame, unit, centred);
}

// Takes over both maximum and current health, so a wounded original gives an equally wounded copy.
// Nothing changes when the other entity has no Health.
void CopyHealth(Frame& frame, EntityHandle from, Health& health) {
  if (const Health* other = frame.Entities().TryGet<Health>(from)) {
    health.MaxHealth = other->MaxHealth;
    health.CurrentHealth = other->CurrentHealth;
  }
}

// The order of the steps matters: with both copy flags set the target's health replaces the
// source's, and the reduction then works on the copied values.
void ApplyHealth(Frame& frame, const TargetEffect_Unit& effect, EntityHandle unit, EntityHandle source, EntityHandle target) {
  Health* health = frame.Entities().TryGet<Health>(unit);
  if (health == nullptr) return;
  if (Has(effect, EUnitTargetEffectFlags::CopySourceHealth)) CopyHealth(frame, source, *health);
  if (Has(effect, EUnitTargetEffectFlags::CopyTargetHealth)) CopyHealth(frame, target, *health);
  if (Has(effect, EUnitTargetEffectFlags::ApplyHealthReduction)) {
    // The share is read before the maximum shrinks, so the unit keeps its proportion of health.
    // With 100 of 200 and a reduction of 0.25, the maximum becomes 150 and the current health 75.
    const FixedPoint share = health->GetCurrentHealthPercentage();
    health->MaxHealth = health->MaxHealth - health->MaxHealth * effect.ReductionPercentage;
    health->CurrentHealth = health->MaxHealth * share;
  }
}

// The ticks before the unit at index i becomes active; none adds no SpawnDelay.
std::optional<std::int64_t> SpawnDelayTicks(Frame& frame, const TargetEffect_Unit& effect, std::int32_t i,
                             std::vector<std::int32_t>& multipliers) {
  // Units after the first are spaced by their index: with a Delay of 10, the unit at index 3 waits
  // 30 ticks. The first unit's starting delay is not added to theirs.
  if (i > 0 && effect.Delay > 0) {
    if (!effect.RandomizeDelay) return static_cast<std::int64_t>(i) * effect.Delay;
    // The random variant draws one of the unused multipliers instead of the index, so units become
    // active in a shuffled order. With an empty list the range check below yields multiplier 0.
    const std::int32_t remaining = static_cast<std::int32_t>(multipliers.size());
    const std::int32_t k = MathUtils::GetRandomNumber(frame, 0, remaining - 1);
    const std::int32_t multiplier = k >= 0 && k < remaining ? multipliers[static_cast<std::size_t>(k)] : 0;
    const FixedPoint y = MathUtils::GetRandomNumber(frame, FixedPoint::FromInt(effect.Delay), effect.MaxDelay);
    // Each multiplier is taken out once drawn, so no two units of the group share one.
    if (const auto used = std::find(multipliers.begin(), multipliers.end(), multiplier); used != multipliers.end()) {
      multipliers.erase(used);
    }
    // Multiplier 0 counts as 1, so a later unit always waits at least one drawn step. For a drawn
    // y of 12, multiplier 3 gives 36 ticks and multiplier 0 gives 12.
    return (y * std::max<std::int64_t>(1, multiplier)).AsLong();
  }
  if (i == 0) {
    // A fixed starting delay wins over a random one. In the random case RandomStartingDelay is the
    // upper bound and MinStartingDelay the lower.
    if (effect.StartingDelay > 0) return effect.StartingDelay;
    if (effect.RandomStartingDelay > 0) {
      return MathUtils::GetRandomNumber(frame, static_cast<std::int32_t>(effect.MinStartingDelay),
                                        static_cast<std::int32_t>(effect.RandomStartingDelay));
    }
  }
  return std::nullopt;
}

// Null for an invalid reference, without asking the assets; SpawnOne then logs the kind and skips
// the entry.
const UnitSettings* KindOf(Frame& frame, AssetRefUnitSettings kind) {
  return kind.IsValid() ? frame.Assets().Get<UnitSettings>(kind) : nullptr;
}

// What one entry of the group hands on to the next. Apply creates it once per application and
// SpawnOne updates it.
struct Spawning {
  // Starts as the effect's target and changes only when a unit is attached as a subunit, so the
  // closing visual effects fall on the target if nothing was attached.
  EntityHandle LastSpawned;
  // Invalid until the first squad member creates the squad; later members join the same one.
  EntityHandle Squad;
  // Starts as the effect's Unit and keeps the last choice made, by an entry or by the random pick.
  AssetRefUnitSettings Kind;
};

// One unit of the group; false ends the effect (a squad around the origin).
bool SpawnOne(Frame& frame, const TargetEffect_Unit& effect, EntityHandle source, EntityHandle target,
              PlayerIndex sourcePlayer, const TargetPosition& targetPosition, FixedVector3 worldPosition,
              FixedVector3 average, std::int32_t i, const Pattern_Unit& e, std::vector<std::int32_t>& multipliers,
              Spawning& state) {
  auto& store = frame.Entities();
  PlayerIndex owner = sourcePlayer;
  // A target without an Owner leaves the unit with the source player.
  if (Has(effect, EUnitTargetEffectFlags::SpawnInTargetTeam)) {
    if (const Owner* targetOwner = store.TryGet<Owner>(target)) owner = targetOwner->Player;
  }
  // The entry's own unit comes first, then the random pick between two; otherwise the kind carried
  // in the state stands.
  if (e.ChooseUnitToSpawn) {
    state.Kind = e.UnitToSpawn;
  } else if (effect.RandomBetweenTwoUnits) {
    // Adding a half before the floor rounds the draw to the nearest whole number. With a chance of
    // 50, a draw of 49.4 gives 49 and picks Unit, while 49.6 gives 50 and picks SecondUnit. A
    // chance of 0 never picks Unit.
    const std::int64_t k = (MathUtils::GetRandomNumber(frame, FixedPoint::Zero(), FixedPoint::FromInt(100)) +
                            FixedPoint::Half()).FloorToInt();
    state.Kind = effect.Creep01Chance > FixedPoint::FromInt(k) ? effect.Unit : effect.SecondUnit;
  }
  const UnitSettings* settings = KindOf(frame, state.Kind);
  if (settings == nullptr) {
    lockstep::Log::Error("Unit settings {0} not found", state.Kind.ToString());
    // Only this entry is skipped: true lets Apply go on with the rest of the group.
    return true;
  }
  const EntityHandle unit =
      combat::CreateUnit(frame, owner, e.Position, *settings, effect.Level, source, effect.UpgradeLevel, ESpawnerType::None);
  if (effect.SetCasterDirection) EntityExtensions::SetDirection(unit, frame, EntityExtensions::Direction(source, frame));

  if (Has(effect, EUnitTargetEffectFlags::SpawnAsSquad)) {
    // Returning false makes Apply stop at once, which also leaves out its closing visual effects.
    if (average == FixedVector3{}) return false;
    frame.Signals().InitializeSpawn(unit, FixedPoint::Zero(), false, false, false, false);
    // The first member creates the squad around the average position and lends it its selection
    // bounds and its draggable marker. Later members don't change them.
    if (!state.Squad.IsValid()) {
      state.Squad = units::CreateSquad(frame, owner, average);
      const Selectable* unitSelectable = store.TryGet<Selectable>(unit);
      if (Selectable* squadSelectable = store.TryGet<Selectable>(state.Squad); squadSelectable != nullptr && unitSelectable != nullptr) {
        squadSelectable->Bounds = unitSelectable->Bounds;
        squadSelectable->SecondaryBounds = unitSelectable->SecondaryBounds;
      }
      if (store.Has<SelectableDraggable>(unit)) store.AddOrGet<SelectableDraggable>(state.Squad);
    }
    // Members are stored by offset from the squad's centre: a unit at (3, 5) with the average at
    // (2, 4) gets (1, 1). The slot is the entry's index, so a skipped entry leaves its number
    // unused.
    Squad::AddMember(frame, state.Squad, i, unit, FixedVector2{e.Position.X - average.X, e.Position.Y - average.Y});
  }

  const std::optional<std::int64_t> spawnDelay = SpawnDelayTicks(frame, effect, i, multipliers);
  const std::int64_t delay = spawnDelay.value_or(0);
  // The component is added only if a delay was chosen; the plain delay falls back to 0 for the
  // visual effects' lead further down.
  if (spawnDelay) targeting::InitializeSpawnDelay(frame, store.AddOrGet<SpawnDelay>(unit), unit, static_cast<std::uint16_t>(delay));

  // First pass over the lifetime, based on the pattern's delay: a delay of 2 gives 3. TargetTime
  // gets its final value in the second pass, after the health step.
  if (TimeToLive* life = store.TryGet<TimeToLive>(unit)) {
    life->FadeOutTime = FixedPoint::Zero();
    if (!effect.GetTimeToLiveFromConfigure) {
      life->Initialize(e.Delay * FixedPoint::FromRatio(3, 2), Constants::TimeToLiveFadeOutTime, false);
    }
  }
  if (e.Delay > FixedPoint::Zero()) {
    if (FadeIn* fade = store.TryGet<FadeIn>(unit)) fade->Initialize(frame, unit, e.Delay, FixedPoint::Zero());
  }

  const FixedVector2 position{e.Position.X, e.Position.Y};
  // A target that holds subunits takes the unit in; otherwise the unit becomes a child of the
  // source at Child1.
  if (Has(effect, EUnitTargetEffectFlags::SpawnAsSubunit)) {
    if (SubUnit* holder = store.TryGet<SubUnit>(target)) {
      holder->SetEntity(frame, source, unit, position, effect.IgnoreFollowRadius);
    } else {
      AddChild(frame, source, unit, EAttachPoint::Child1);
    }
    state.LastSpawned = unit;
  }
  // Here the holder is looked up on the source, not on the target, and without one nothing is
  // attached.
  if (SubUnit* holder = Has(effect, EUnitTargetEffectFlags::SpawnAsModifierSubUnit) ? store.TryGet<SubUnit>(source) : nullptr) {
    holder->SetEntity(frame, source, unit, position, effect.IgnoreFollowRadius);
    state.LastSpawned = unit;
  }

  // A projectile that hit nothing carries the path of the creep it was aimed at.
  FollowPath pathSource{};
  // Set when there is a path to copy, whether from the target or from the projectile; borrowed is
  // set for the projectile only.
  bool hasPathSource = false;
  bool borrowed = false;
  if (target.IsValid()) {
    if (const FollowPath* follow = store.TryGet<FollowPath>(target)) {
      pathSource = *follow;
      hasPathSource = true;
    }
  } else if (const Projectile* projectile = store.TryGet<Projectile>(source);
             projectile != nullptr &&
             (static_cast<std::int32_t>(projectile->ProjectileSettings.Flags) &
              static_cast<std::int32_t>(EProjectileFlags::SpawnsUnitOnCreepFollowPath)) != 0) {
    // Only these path fields travel with the projectile; the rest of pathSource keeps its default
    // values.
    const FollowPathData& data = projectile->TargetFollowPathData;
    pathSource.PathPlayer = data.PathPlayer;
    pathSource.FollowOpponentPath = data.FollowOpponentPath;
    pathSource.FollowPathBackwards = data.FollowPathBackwards;
    pathSource.PathInstance = data.PathInstance;
    pathSource.SourceNode = data.SourceNode;
    pathSource.TargetNode = data.TargetNode;
    hasPathSource = true;
    borrowed = true;
  }
  // Three outcomes: a known path is followed, a unit with neither target nor borrowed path chooses
  // its own, and a valid target without a FollowPath leads to no path being set here.
  const bool followTarget = Has(effect, EUnitTargetEffectFlags::FollowTargetPath);
  if (followTarget && hasPathSource && pathSource.PathInstance.IsValid() && store.Has<FollowPath>(unit)) {
    FollowSourcePath(frame, effect, unit, pathSource);
  }
  // The borrowed check keeps a path taken from the projectile from being replaced by a chosen one,
  // since the target is invalid in both cases.
  if (followTarget && !target.IsValid() && !borrowed && store.Has<FollowPath>(unit)) {
    FollowChosenPath(frame, effect, unit, owner, sourcePlayer, targetPosition, worldPosition);
  }

  ApplyHealth(frame, effect, unit, source, target);

  // Second pass over the lifetime: the unit's settings decide unless the effect is told to use its
  // own. An effect value of zero then leaves TargetTime as it was.
  if (TimeToLive* life = store.TryGet<TimeToLive>(unit)) {
    if (!effect.GetTimeToLiveFromConfigure) {
      life->TargetTime = settings->TimeToLiveDelay;
    } else if (effect.TimeToLive != FixedPoint::Zero()) {
      life->TargetTime = effect.TimeToLive;
    }
  }
  // A zero direction means the pattern gives none. Coming after the caster's direction and the
  // path's, a given one overrides both.
  if (store.Has<Animator>(unit) && e.Direction != FixedVector3{}) EntityExtensions::SetDirection(unit, frame, e.Direction);
  if (Movement* movement = store.TryGet<Movement>(unit)) movement->ShouldPlayStartWalkAnimation = true;

  const bool booster = Has(effect, EUnitTargetEffectFlags::BoosterCreep);
  // The booster flag is enough to make a wave creep and also decides the type when both flags are
  // set. This must come before the stats copy and the signal below, which both check for
  // WaveCreep.
  if (Has(effect, EUnitTargetEffectFlags::WaveCreep) || booster) {
    WaveCreep& creep = store.AddOrGet<WaveCreep>(unit);
    creep.Type = booster ? WaveCreepType::Booster : WaveCreepType::Default;
    creep.IgnoreToEndWave = Has(effect, EUnitTargetEffectFlags::IgnoreToEndWave);
  }
  // Wave creeps don't inherit the source's base modifiers. UnitStats is initialized only when
  // newly added, so stats the unit already has are kept.
  if (store.Has<UnitStats>(source) && !store.Has<WaveCreep>(unit)) {
    if (!store.Has<UnitStats>(unit)) store.AddOrGet<UnitStats>(unit).Initialize(frame);
    UnitStats sourceStats = store.Get<UnitStats>(source);
    UnitEffects::CopySourceBaseModifiers(frame, sourceStats, store.Get<UnitStats>(unit));
  }
  // Tests the component, not the effect's flags, so a unit that had WaveCreep from its creation is
  // announced too.
  if (store.Has<WaveCreep>(unit)) frame.Signals().OnWaveCreepSpawned(unit);

  // The new unit is made to fight the enemy its source is blocking. The handle is checked against
  // the store first, as that enemy may already be gone.
  if (Has(effect, EUnitTargetEffectFlags::CopyTargetBlock) && source.IsValid()) {
    const Block* sourceBlock = store.TryGet<Block>(source);
    if (sourceBlock != nullptr && sourceBlock->Target.IsValid() && store.Exists(sourceBlock->Target) &&
        store.Has<Block>(sourceBlock->Target)) {
      const EntityHandle enemy = sourceBlock->Target;
      if (Block* block = store.TryGet<Block>(unit)) block->ForceTarget = enemy;
    }
  }

  // A delay of 12 ticks starts the effects after 7; with 5 ticks or fewer they start at once.
  const FixedPoint lead = delay > OnSpawnViewLeadTicks ? FixedPoint::FromInt(delay - OnSpawnViewLeadTicks) : FixedPoint::Zero();
  VisualEffectUtils::SpawnVisualEffects(frame, effect.VisualEffectsOnSpawn,
                                        {.source = source, .target = unit, .delay = lead});
  if (effect.HasSfx) {
    // The sound gets an entity of its own at the spawn position, and its SfxInfo is tied to the
    // unit.
    const EntityHandle sound = definitions::CreateGenericSound(frame, PathsUtils::GetPathPlayer(position), e.Position);
    SfxInfo sfx = UnitEffects::SfxOf(frame, effect);
    store.AddOrGet<SfxInfo>(sound).Initialize(sfx, unit, e.Position.X, e.Position.Y);
  }
  return true;
}

}  // namespace

namespace UnitEffects {

// Defaults that hold wherever Configure finds no value: one unit, a roughly even pick between the
// two kinds, and a random starting delay of at least one tick.
void Initialize(Frame&, TargetEffect_Unit& effect) {
  effect.Creep01Chance = FixedPoint::FromInt(50);
  effect.Count = 1;
  effect.MinStartingDelay = 1;
}

// Overwrites the effect with the values configured for the level. Without a configuration only the
// two levels are set.
void Configure(TargetEffect_Unit& effect, const IConfiguration* configuration, std::int32_t level,
               std::int32_t upgradeLevel) {
  if (configuration != nullptr) {
    FixedPoint value{};
    // Fractions are cut off: a configured 2.9 gives 2 units.
    if (configuration->TryGetValue("count", level, value)) effect.Count = static_cast<std::int32_t>(value.FloorToInt());
    FixedPoint reduction{};
    static_cast<void>(configuration->TryGetValue("reductionPercentage", level, reduction));
    // Written even when the lookup finds nothing, unlike the other values, which then keep what
    // the effect had.
    effect.ReductionPercentage = reduction;
    std::uint16_t ticks = 0;
    if (configuration->TryGetValue("delayBetweenSpawns", level, ticks)) effect.Delay = ticks;
    if (configuration->TryGetValue("startingDelay", level, ticks)) effect.StartingDelay = ticks;
    if (configuration->TryGetValue("Creep01Chance", level, value)) effect.Creep01Chance = value;
    if (configuration->TryGetValue("spawnDistance", level, value)) effect.SpawnDistance = value;
    if (configuration->TryGetValue("timeToLive", level, value)) effect.TimeToLive = value;
  }
  effect.Level = static_cast<std::uint8_t>(level);
  effect.UpgradeLevel = static_cast<std::uint8_t>(upgradeLevel);
}

// Runs the whole effect once. Units are created only after the pattern's entries have been copied
// and its scratch list freed.
void Apply(Frame& frame, const TargetEffect_Unit& effect, EntityHandle source, EntityHandle target,
           PlayerIndex sourcePlayer, const TargetPosition& targetPosition) {
  auto& store = frame.Entities();
  if (target.IsValid()) {
    // A target already marked for destruction cancels the effect. One that no longer exists
    // becomes None, and the units then spawn at the last known position instead.
    if (store.Exists(target) && store.IsDestroyPending(target)) return;
    if (!store.Exists(target)) target = EntityHandle::None;
  }
  if (Has(effect, EUnitTargetEffectFlags::CheckCanSpawnNewCreeps)) {
    if (!CanSpawnNewCreeps(frame)) return;
  }
  // Matters only with a live target; without one the pattern is laid out around the last known
  // position.
  const EntityHandle reference = effect.ReferencePosition == EReferencePositionEntity::UseTarget ? target : source;

  // The pattern writes into the frame heap; its entries are copied out at once, since every unit
  // created below may move the heap.
  const UnitSpawnPositionPattern pattern = PatternOf(frame, effect);
  InlineList<Pattern_Unit, 32> entries;
  FixedVector3 average{};
  FixedVector3 worldPosition{};
  {
    // Room for at least one entry, even if the configured count is 0.
    const auto scratch = frame.Heap().AllocateList<Pattern_Unit>(std::max(1, effect.Count));
    lockstep::FrameList<Pattern_Unit> list = frame.Heap().ResolveList(scratch);
    const int player = sourcePlayer.Index();
    if (target.IsValid()) {
      UnitSpawnPositionPatterns::GetPositions(frame, pattern, list, reference, effect.SpawnAttachPoint,
                                              effect.Count, effect.IgnorePointsOutOfPath, average, effect.OffsetAmount,
                                              player);
    } else {
      // Set in this branch only, which is enough: its one reader, FollowChosenPath, runs only
      // without a valid target.
      worldPosition = targetPosition.LastKnownPosition;
      UnitSpawnPositionPatterns::GetPositions(frame, pattern, list, worldPosition, effect.Count,
                                              effect.IgnorePointsOutOfPath, average, effect.OffsetAmount, player);
    }
    // Resolved again because GetPositions may have moved the heap under the earlier view.
    list = frame.Heap().ResolveList(scratch);
    for (std::int32_t i = 0; i < list.Count(); ++i) entries.push_back(list.Get(i));
    frame.Heap().Free(scratch);
  }
  const auto n = static_cast<std::int32_t>(entries.size());
  std::vector<std::int32_t> multipliers;
  if (effect.RandomizeDelay) {
    // One multiplier per entry, 0 to n - 1; the first unit draws none, so one is always left over.
    for (std::int32_t i = 0; i < n; ++i) multipliers.push_back(i);
  }
  Spawning state{target, EntityHandle::None, effect.Unit};
  for (std::int32_t i = 0; i < n; ++i) {
    if (!SpawnOne(frame, effect, source, target, sourcePlayer, targetPosition, worldPosition, average, i,
                  entries[static_cast<std::size_t>(i)], multipliers, state)) {
      return;
    }
  }
  // Played once for the whole group, on the last attached unit or else on the original target.
  VisualEffectUtils::SpawnVisualEffects(frame, effect.VisualEffects, {.source = source, .target = state.LastSpawned});
}

// Copies the base modifiers of these four stats only; other stats of the source are not passed on.
void CopySourceBaseModifiers(Frame& frame, UnitStats& sourceStats, UnitStats& unitStats) {
  for (const EStatType type : {EStatType::Damage, EStatType::RangeDamage, EStatType::SkillDamage, EStatType::MaximumHealth}) {
    sourceStats.CopyBaseModifiersToTarget(frame, type, unitStats);
  }
}

// The plain copy still shares its heap lists with the original, so each list is replaced by one of
// its own. Otherwise deinitializing one effect would release lists the other still uses.
TargetEffect_Unit Duplicate(Frame& frame, const TargetEffect_Unit& effect) {
  TargetEffect_Unit copy = effect;
  if (!copy.VisualEffects.IsNone()) copy.VisualEffects = FrameListExtensions::DuplicateList(copy.VisualEffects, frame);
  if (!copy.VisualEffectsOnSpawn.IsNone()) {
    copy.VisualEffectsOnSpawn = FrameListExtensions::DuplicateList(copy.VisualEffectsOnSpawn, frame);
  }
  if (!copy.Sfx.IsNone()) copy.Sfx = FrameListExtensions::DuplicateList(copy.Sfx, frame);
  lockstep::FrameListView<UnitSpawnPositionPattern> patterns;
  if (frame.Heap().TryView(effect.PositionPattern, patterns)) {
    const std::int32_t count = patterns.Count();
    copy.PositionPattern = frame.Heap().AllocateList<UnitSpawnPositionPattern>(count);
    for (std::int32_t i = 0; i < count; ++i) {
      // Each copy may grow the heap: the source is looked up again.
      const UnitSpawnPositionPattern pattern = frame.Heap().ResolveList(effect.PositionPattern)[i];
      const UnitSpawnPositionPattern duplicate = UnitSpawnPositionPatterns::Duplicate(frame, pattern);
      // The new list is resolved only after the pattern has been duplicated, because that step may
      // move the heap too.
      frame.Heap().ResolveList(copy.PositionPattern).Add(duplicate);
    }
  }
  return copy;
}

// Releases what each pattern owns before the lists themselves go.
void Deinitialize(Frame& frame, TargetEffect_Unit& effect) {
  lockstep::FrameList<UnitSpawnPositionPattern> patterns;
  // The list is looked up again on every round, so the loop ends if it can no longer be resolved.
  for (std::int32_t i = 0; frame.Heap().TryResolve(effect.PositionPattern, patterns) && i < patterns.Count(); ++i) {
    UnitSpawnPositionPattern pattern = patterns[i];
    UnitSpawnPositionPatterns::Deinitialize(frame, pattern);
    // The cleared pattern is written back, so the list keeps no handles to what was just released.
    if (frame.Heap().TryResolve(effect.PositionPattern, patterns)) patterns.Set(i, pattern);
  }
  // Must come last: the loop above still needs the handle of the pattern list.
  effect.ClearPointers(frame.Heap());
}

// Only the first pattern of the list is used; an empty or missing list gives a default one.
UnitSpawnPositionPattern PatternOf(Frame& frame, const TargetEffect_Unit& effect) {
  lockstep::FrameListView<UnitSpawnPositionPattern> view;
  if (!frame.Heap().TryView(effect.PositionPattern, view) || view.Empty()) return UnitSpawnPositionPattern{};
  return view[0];
}

// Takes the first sound in the list, or a default SfxInfo if there is none; SpawnOne asks only
// when HasSfx is set.
SfxInfo SfxOf(Frame& frame, const TargetEffect_Unit& effect) {
  lockstep::FrameListView<SfxInfo> view;
  if (!frame.Heap().TryView(effect.Sfx, view) || view.Empty()) return SfxInfo{};
  return view[0];
}

}  // namespace UnitEffects

}  // namespace sim
