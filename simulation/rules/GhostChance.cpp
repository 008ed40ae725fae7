/*
 * Gives a behaviour a chance to answer the death of another player's wave creep with a projectile
 * that carries units to spawn. OnUnitDeath is the entry point: it runs a chain of tests and, when
 * all pass, hands over to SpawnProjectile, which finds the path start and the unit list.
 * Initialize sets defaults and attaches the SpawnCount; Configure fills in tuned values and
 * registers the spawn group there. The local limit reads those counts from the entity, while the
 * global one asks the player's UnitCountManager.
 */
#include <algorithm>
#include <cstdint>

#include "simulation/combat/Projectiles.h"
#include "simulation/combat/TargetEffects.h"
#include "simulation/combat/WaveReads.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/core/MathUtils.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/UnitCountManager.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/ConfigurationValue.h"

namespace sim {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

const FixedPoint DefaultChance = FixedPoint::FromInt(1);
const FixedPoint DefaultLifeToSpawnBigUnit = FixedPoint::FromInt(500);
const FixedPoint Hundred = FixedPoint::FromInt(100);

// The spawn-count bookkeeping the limits read: a group is registered with a zero count per unit
// settings of the group, and its count is the sum over them.
void RegisterGroup(Frame& frame, SpawnCount& spawnCount, AssetRefSpawnGroupSettings group) {
  auto& heap = frame.Heap();
  lockstep::FrameDictionary<AssetRefSpawnGroupSettings, SpawnGroupCount> groups;
  if (!heap.TryResolve(spawnCount.Groups, groups)) {
    spawnCount.Groups = heap.AllocateDictionary<AssetRefSpawnGroupSettings, SpawnGroupCount>(8);
    groups = heap.ResolveDictionary(spawnCount.Groups);
  }
  // A repeated Configure must not reset the tally, so a group that is already known keeps its
  // counts.
  if (groups.ContainsKey(group)) return;
  const auto* settings = frame.Assets().Get<SpawnGroupSettings>(group);
  // When the group's settings cannot be found it still gets an empty dictionary, and TryGetCount
  // then reports it as registered with a count of 0.
  const auto units = settings != nullptr ? static_cast<std::int32_t>(settings->Units.size()) : 0;
  SpawnGroupCount entry{};
  entry.EntityCountPerSetting = heap.AllocateDictionary<lockstep::AssetId, std::uint16_t>(units);
  if (settings != nullptr) {
    auto counts = heap.ResolveDictionary(entry.EntityCountPerSetting);
    for (const AssetRefUnitSettings& unit : settings->Units) counts.Set(unit.Id, 0);
  }
  groups.Add(group, entry);
}

// False, with count 0, when the group is not registered.
bool TryGetCount(Frame& frame, const SpawnCount& spawnCount, AssetRefSpawnGroupSettings group, std::int32_t& count) {
  count = 0;
  lockstep::FrameDictionary<AssetRefSpawnGroupSettings, SpawnGroupCount> groups;
  SpawnGroupCount entry{};
  if (!frame.Heap().TryResolve(spawnCount.Groups, groups) || !groups.TryGet(group, entry)) return false;
  lockstep::FrameDictionary<lockstep::AssetId, std::uint16_t> counts;
  if (frame.Heap().TryResolve(entry.EntityCountPerSetting, counts)) {
    for (const auto& perSetting : counts) count += perSetting.Value;
  }
  return true;
}

}  // namespace

// Writes the defaults unconditionally, so values from Configure survive only when it runs
// afterwards. The SpawnCount must also exist by then for the group to be registered; one already
// on the entity is kept with its counts.
void RecordMethods<WaveModifierBehavior_GhostChance>::Initialize(Frame& frame, EntityHandle entity) {
  Self().Chance = DefaultChance;
  Self().LifeToSpawnBigUnit = DefaultLifeToSpawnBigUnit;
  auto& store = frame.Entities();
  if (!store.Has<SpawnCount>(entity)) store.Add<SpawnCount>(entity);
}

void RecordMethods<WaveModifierBehavior_GhostChance>::Configure(Frame& frame, EntityHandle entity,
                                                                const IConfiguration& configuration, std::int32_t level,
                                                                std::int32_t upgradeLevel) {
  WaveModifierBehavior_GhostChance& self = Self();
  FixedPoint value;
  // A key missing at this level leaves the current value in place.
  if (configuration.TryGetValue("chance", level, value)) self.Chance = value;
  if (configuration.TryGetValue("lifeToSpawnBigUnit", level, value)) self.LifeToSpawnBigUnit = value;
  WaveModifierBehaviorCombat::ConfigureProjectile(frame, self.Projectile, entity, configuration, level, upgradeLevel);
  TargetEffectUtils::ConfigureList(frame, self.UnitsToSpawn.BigUnit, configuration, level);
  TargetEffectUtils::ConfigureList(frame, self.UnitsToSpawn.SmallUnit, configuration, level);
  TargetEffectUtils::ConfigureList(frame, self.UnitsToSpawn.FlyingUnit, configuration, level);
  std::int16_t maximum = 0;
  if (configuration.TryGetValue("maxSpawnCount", level, maximum)) {
    self.SpawnGroupCondition.MaximumCount = static_cast<std::uint8_t>(maximum);
  }
  // A behaviour configured before its initialisation has no SpawnCount yet: nothing is registered.
  if (SpawnCount* spawnCount = frame.Entities().TryGet<SpawnCount>(entity)) {
    RegisterGroup(frame, *spawnCount, self.SpawnGroupCondition.Group);
  }
}

bool RecordMethods<WaveModifierBehavior_GhostChance>::OnUnitDeath(Frame& frame, EntityHandle entity, EntityHandle deadUnit,
                                                                  EntityHandle, PlayerIndex player, std::int32_t level) {
  // The roll comes first, so each death reported here draws a random number even if a later test
  // rejects the unit. Moving it down the chain would change how many numbers are drawn, and with
  // that the later random results of the match.
  if (!EvalChance(frame)) return false;
  if (!UnitExtraConditions(frame, deadUnit)) return false;
  if (EntityExtensions::Owner(deadUnit, frame) == player) return false;
  if (IsOverGhostCountLocalLimit(frame, entity)) return false;
  if (IsOverGhostCountGlobalLimit(frame, player)) return false;
  if (!CanSpawnNewCreeps(frame)) return false;
  SpawnProjectile(frame, entity, deadUnit, player, level);
  return true;
}

bool RecordMethods<WaveModifierBehavior_GhostChance>::EvalChance(Frame& frame) const {
  const FixedPoint roll = MathUtils::GetRandomNumber01(frame);
  // Chance is a percentage: the default of 1 accepts a roll of 0.005, since about 0.5 is below 1,
  // and rejects a roll of 0.02, which gives 2.
  return roll * Hundred < Self().Chance;
}

bool RecordMethods<WaveModifierBehavior_GhostChance>::UnitExtraConditions(Frame& frame, EntityHandle deadUnit) const {
  auto& store = frame.Entities();
  const ::sim::Unit* unit = store.TryGet<::sim::Unit>(deadUnit);
  if (unit == nullptr || !store.Has<Health>(deadUnit)) return false;
  if (HasFlag(unit->Tags, EUnitTags::NotResurrectable)) return false;
  const WaveCreep* creep = store.TryGet<WaveCreep>(deadUnit);
  if (creep == nullptr || creep->Type != WaveCreepType::Default) return false;
  lockstep::FrameList<TargetCondition> conditions;
  // Extra conditions are optional: a list that does not resolve lets the unit through, otherwise
  // each condition must hold, with the dead unit passed as both entity arguments.
  if (frame.Heap().TryResolve(Self().ExtraConditions, conditions)) {
    for (std::int32_t i = 0; i < conditions.Count(); ++i) {
      if (!conditions[i].Check(frame, deadUnit, deadUnit)) return false;
    }
  }
  return true;
}

bool RecordMethods<WaveModifierBehavior_GhostChance>::IsOverGhostCountLocalLimit(Frame& frame, EntityHandle entity) const {
  const SpawnCount* spawnCount = frame.Entities().TryGet<SpawnCount>(entity);
  if (spawnCount == nullptr) return false;
  std::int32_t count = 0;
  // A group that was never registered has no local limit.
  if (!TryGetCount(frame, *spawnCount, Self().SpawnGroupCondition.Group, count)) return false;
  // Reaching the maximum already blocks: with MaximumCount 3, tallies of 2 and 1 within the group
  // stop the next spawn. A maximum of 0 blocks every spawn once the group is registered.
  return count >= Self().SpawnGroupCondition.MaximumCount;
}

bool RecordMethods<WaveModifierBehavior_GhostChance>::IsOverGhostCountGlobalLimit(Frame& frame, PlayerIndex player) const {
  EntityHandle managerEntity = EntityHandle::None;
  frame.Entities().ForEach<UnitCountManager>([&](EntityHandle candidateEntity, UnitCountManager& candidate) {
    // The visit goes on after a match, so the validity test is what keeps the first matching
    // manager. Without a manager the global limit does not apply.
    if (!managerEntity.IsValid() && candidate.PlayerRef == player) managerEntity = candidateEntity;
  });
  return managerEntity.IsValid() &&
         UnitCountManagers::IsOverGlobalLimit(frame, managerEntity, Self().SpawnGroupCondition.Group);
}

void RecordMethods<WaveModifierBehavior_GhostChance>::SpawnProjectile(Frame& frame, EntityHandle entity,
                                                                      EntityHandle deadUnit, PlayerIndex player,
                                                                      std::int32_t level) {
  // The target stays at the origin when there is no path manager or the drawn path has no nodes;
  // otherwise it becomes the path's first node, with Z at 0.
  FixedVector3 targetPoint{};
  if (PathManager* paths = PathManager::Instance(frame)) {
    const PathInstance path = paths->GetRandomPath(frame, false, 0, false);
    lockstep::FrameList<EntityHandle> nodes;
    if (frame.Heap().TryResolve(path.PathNodes, nodes) && nodes.Count() > 0) {
      const FixedVector2 start = PathsUtils::GetNodePosition(frame, player, path.PathNodes, 0, FixedVector2{});
      targetPoint = FixedVector3{start.X, start.Y, FixedPoint::Zero()};
    }
  }
  const lockstep::ListPtr<TargetEffect> effects = GetUnitsToSpawn(frame, deadUnit, player);
  const EntityHandle projectile = ProjectileUtils::SpawnProjectile(
      frame, Self().Projectile, player, WaveModifierBehaviorCombat::OnEntity(deadUnit, EAttachPoint::Target),
      WaveModifierBehaviorCombat::AtPoint(targetPoint), deadUnit, static_cast<std::uint8_t>(std::clamp(level, 0, 255)), 1,
      effects, TargetingSettings{}, 0);
  if (!frame.Entities().Exists(projectile)) return;
  // The tag names the behaviour's entity, which holds the SpawnCount, as the spawner; it is added
  // only to a projectile that really exists.
  frame.Entities().AddOrGet<SpawnCountItem>(projectile).Spawner = entity;
}

lockstep::ListPtr<TargetEffect> RecordMethods<WaveModifierBehavior_GhostChance>::GetUnitsToSpawn(
    Frame& frame, EntityHandle deadUnit, PlayerIndex player) const {
  const WaveModifierBehavior_GhostChance& self = Self();
  auto& store = frame.Entities();
  const ::sim::Unit* unit = store.TryGet<::sim::Unit>(deadUnit);
  // Movement decides before health: a flying unit takes the flying list however much health it
  // has.
  if (unit != nullptr && unit->MovementSpace == EMovementSpace::Flying) return self.UnitsToSpawn.FlyingUnit;
  FixedPoint threshold = self.LifeToSpawnBigUnit;
  if (const BoosterLevelManager* booster = BoosterLevelManager::Instance(frame, player)) {
    // The threshold scales with the player's health multiplier: 500 at 1.5 becomes 750, so a unit
    // with MaxHealth 750 takes the big list and one with 749 the small list.
    threshold = threshold * booster->multipliers.healthMultiplier;
  }
  // The unit is dead, so its size is judged by MaxHealth rather than by the health it has left. A
  // unit without Health falls through to the small list.
  const Health* health = store.TryGet<Health>(deadUnit);
  if (health != nullptr && health->MaxHealth >= threshold) return self.UnitsToSpawn.BigUnit;
  return self.UnitsToSpawn.SmallUnit;
}

}  // namespace sim
