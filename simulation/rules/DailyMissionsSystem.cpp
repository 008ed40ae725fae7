/*
 * Turns match signals into counters on the DailyMissions component of a player's entity.
 * OnPlayerInitialized adds the component; the other handlers decide which player is credited,
 * fetch the counters through Counters and add to them. When Counters returns null, the signal is
 * dropped without a log line.
 */
#include "simulation/rules/DailyMissionsSystem.h"

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/units/EntityExtensions.h"

namespace sim {

DailyMissions* DailyMissionsSystem::Counters(Frame& frame, PlayerIndex player) {
  if (!player.IsValid()) return nullptr;
  const EntityHandle entity = rules::FindPlayerEntity(frame, player);
  return entity == EntityHandle::None ? nullptr : frame.Entities().TryGet<DailyMissions>(entity);
}

void DailyMissionsSystem::OnPlayerInitialized(Frame& frame, PlayerIndex, EntityHandle entity) {
  // AddOrGet lets a repeated signal for the same entity find the component already in place.
  if (frame.Entities().Exists(entity)) frame.Entities().AddOrGet<DailyMissions>(entity);
}

void DailyMissionsSystem::OnTowerBought(Frame& frame, PlayerIndex player, EntityHandle) {
  if (DailyMissions* counters = Counters(frame, player)) ++counters->Towers.BuildCount;
}

void DailyMissionsSystem::OnTowerUpgraded(Frame& frame, PlayerIndex player, EntityHandle) {
  if (DailyMissions* counters = Counters(frame, player)) ++counters->Towers.UpgradeCount;
}

void DailyMissionsSystem::OnTowerSkillPurchased(Frame& frame, EntityHandle tower, lockstep::FrameBool) {
  if (DailyMissions* counters = Counters(frame, EntityExtensions::Owner(tower, frame))) ++counters->Towers.SkillCount;
}

void DailyMissionsSystem::OnDeath(Frame& frame, EntityHandle entity, EntityHandle) {
  if (!frame.Entities().Has<WaveCreep>(entity)) return;
  // The credit goes to the opponent of the creep's owner, not to the killer named by the signal,
  // so the cause of death makes no difference.
  const PlayerIndex killer = PlayerRefExtensions::Opponent(EntityExtensions::Owner(entity, frame));
  if (DailyMissions* counters = Counters(frame, killer)) ++counters->Creeps.DeathCount;
}

void DailyMissionsSystem::OnHealthChanged(Frame& frame, HealthData healthData, FixedPoint valueApplied) {
  // Damage arrives as a negative value: -30 passes and adds 30 below, while healing and zero stop
  // here.
  if (valueApplied >= FixedPoint{}) return;
  const PlayerIndex source = EntityExtensions::Owner(healthData.Source, frame);
  const PlayerIndex target = EntityExtensions::Owner(healthData.Target, frame);
  // Damage between entities of one owner, or with an ownerless side, earns nothing.
  if (!source.IsValid() || !target.IsValid() || source == target) return;
  const Spawner* spawner = frame.Entities().TryGet<Spawner>(healthData.Source);
  // The source's Spawner tells spell from hero damage; a source without one, or of another type,
  // counts nothing.
  if (spawner == nullptr) return;
  DailyMissions* counters = Counters(frame, source);
  if (counters == nullptr) return;
  if (spawner->Type == ESpawnerType::Spell) {
    counters->Spells.DamageDealt += -valueApplied;
  } else if (spawner->Type == ESpawnerType::Hero) {
    counters->Hero.DamageDealt += -valueApplied;
  }
}

void DailyMissionsSystem::OnSpellUnitSpawned(Frame& frame, EntityHandle unit, PlayerIndex player) {
  // A unit already dead when the signal arrives is not counted as spawned.
  if (!EntityExtensions::IsAlive(unit, frame)) return;
  if (DailyMissions* counters = Counters(frame, player)) ++counters->Spells.UnitSpawnedCount;
}

void DailyMissionsSystem::OnSpellCasted(Frame& frame, AssetRefPowerSettings, PlayerIndex player) {
  if (DailyMissions* counters = Counters(frame, player)) ++counters->Spells.CastCount;
}

}  // namespace sim
