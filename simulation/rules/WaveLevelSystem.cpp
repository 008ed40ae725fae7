/*
 * Decides when creep scaling is set up, read and applied; the arithmetic is left to the two level
 * manager records. Both are neutral from their creation until Warmup, when the levels are read. A
 * creep spawned later takes health and damage from its player's booster record or from the
 * arena's, and then armour from the arena's in either case.
 */
#include "simulation/rules/WaveLevelSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

void WaveLevelSystem::OnInit(Frame& frame) {
  // A map may already carry the singleton; otherwise it gets an entity of its own.
  if (WaveLevelManager::Instance(frame) == nullptr) frame.Entities().Add<WaveLevelManager>(frame.Entities().Create());
  // Init also runs on a singleton the map brought along, so its values start neutral too.
  if (WaveLevelManager* manager = WaveLevelManager::Instance(frame)) manager->Init(frame);
}

void WaveLevelSystem::OnPlayerInitialized(Frame& frame, PlayerIndex player, EntityHandle entity) {
  if (!frame.Entities().Exists(entity)) return;
  // AddOrGet makes a repeated set-up reset the player's record instead of adding a second one.
  frame.Entities().AddOrGet<BoosterLevelManager>(entity).Init(frame, player);
}

void WaveLevelSystem::OnGameplayStateChanged(Frame& frame, EGameplayState newState) {
  if (newState != EGameplayState::Warmup) return;
  if (WaveLevelManager* manager = WaveLevelManager::Instance(frame)) {
    manager->UpdateMultipliers(frame);
    // Must follow UpdateMultipliers, whose stored result it takes as its base.
    manager->UpdateOnlyArmorMultipliers(frame);
  }
  frame.Entities().ForEach<BoosterLevelManager>(
      [&](EntityHandle, BoosterLevelManager& manager) { manager.UpdateMultipliers(frame); });
}

void WaveLevelSystem::OnWaveCreepSpawned(Frame& frame, EntityHandle creep) {
  auto& store = frame.Entities();
  const WaveCreep* waveCreep = store.TryGet<WaveCreep>(creep);
  if (waveCreep == nullptr) return;
  // Creeps tagged TowerCreep leave here and get no scaling at all, armour included.
  if (const Unit* unit = store.TryGet<Unit>(creep); unit != nullptr && HasFlag(unit->Tags, EUnitTags::TowerCreep)) return;
  const WaveLevelManager* arena = WaveLevelManager::Instance(frame);
  if (waveCreep->Type == WaveCreepType::Booster) {
    const Owner* owner = store.TryGet<Owner>(creep);
    const BoosterLevelManager* booster = owner != nullptr ? BoosterLevelManager::Instance(frame, owner->Player) : nullptr;
    // A booster creep without an owner, or whose owner has no record, is left unscaled and does
    // not fall back to the arena's values.
    if (booster == nullptr) return;
    booster->ApplyMultipliersToCreep(frame, creep);
  } else {
    if (arena == nullptr) return;
    arena->ApplyMultipliersToCreep(frame, creep);
  }
  // The stat modifiers above may have moved components; the singleton is looked up again.
  if (const WaveLevelManager* armor = WaveLevelManager::Instance(frame)) armor->ApplyArmorMultipliersToCreep(frame, creep);
}

}  // namespace sim
