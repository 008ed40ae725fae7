#pragma once

#include "simulation/core/Frame.h"
#include "simulation/core/Signals.h"

namespace sim {

// The raisers of the game's signals on one frame: each calls, in system-list order, every handler
// enabled in the hierarchy at the moment of its call.
class FrameSignals {
 public:
  explicit FrameSignals(Frame& frame) : frame_(frame) {}

  void OnGameplayStateChanged(EGameplayState newState) {
    Raise<ISignalOnGameplayStateChanged>([&](ISignalOnGameplayStateChanged& h) { h.OnGameplayStateChanged(frame_, newState); });
  }
  void OnPlayerInitialized(PlayerIndex player, EntityHandle entity) {
    Raise<ISignalOnPlayerInitialized>([&](ISignalOnPlayerInitialized& h) { h.OnPlayerInitialized(frame_, player, entity); });
  }
  void OnWaveCleared(PlayerIndex player) {
    Raise<ISignalOnWaveCleared>([&](ISignalOnWaveCleared& h) { h.OnWaveCleared(frame_, player); });
  }
  void UsePower(EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t powerIndex, FixedVector2 worldPosition) {
    Raise<ISignalUsePower>([&](ISignalUsePower& h) { h.UsePower(frame_, playerEntity, playerRef, powerIndex, worldPosition); });
  }
  void UseMercenaryPower(EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t powerIndex, FixedVector2 worldPosition) {
    Raise<ISignalUseMercenaryPower>([&](ISignalUseMercenaryPower& h) { h.UseMercenaryPower(frame_, playerEntity, playerRef, powerIndex, worldPosition); });
  }
  void OnDeath(EntityHandle entity, EntityHandle killer) {
    Raise<ISignalOnDeath>([&](ISignalOnDeath& h) { h.OnDeath(frame_, entity, killer); });
  }
  void OnPendingDamageAdded(HealthData healthData) {
    Raise<ISignalOnPendingDamageAdded>([&](ISignalOnPendingDamageAdded& h) { h.OnPendingDamageAdded(frame_, healthData); });
  }
  void OnHealthChanged(HealthData healthData, FixedPoint valueApplied) {
    Raise<ISignalOnHealthChanged>([&](ISignalOnHealthChanged& h) { h.OnHealthChanged(frame_, healthData, valueApplied); });
  }
  void BuyTower(PlayerIndex player, EntityHandle holder, AssetRefTowerSettings tower) {
    Raise<ISignalBuyTower>([&](ISignalBuyTower& h) { h.BuyTower(frame_, player, holder, tower); });
  }
  void BuyHolder(PlayerIndex player, EntityHandle holder) {
    Raise<ISignalBuyHolder>([&](ISignalBuyHolder& h) { h.BuyHolder(frame_, player, holder); });
  }
  void HolderBought(PlayerIndex player, EntityHandle holder) {
    Raise<ISignalHolderBought>([&](ISignalHolderBought& h) { h.HolderBought(frame_, player, holder); });
  }
  void SellTower(PlayerIndex player, EntityHandle tower) {
    Raise<ISignalSellTower>([&](ISignalSellTower& h) { h.SellTower(frame_, player, tower); });
  }
  void UpgradeTower(PlayerIndex player, EntityHandle tower) {
    Raise<ISignalUpgradeTower>([&](ISignalUpgradeTower& h) { h.UpgradeTower(frame_, player, tower); });
  }
  void UnlockTowerSkill(PlayerIndex player, EntityHandle tower, std::int32_t abilityIndex) {
    Raise<ISignalUnlockTowerSkill>([&](ISignalUnlockTowerSkill& h) { h.UnlockTowerSkill(frame_, player, tower, abilityIndex); });
  }
  void OnTowerBought(PlayerIndex player, EntityHandle tower) {
    Raise<ISignalOnTowerBought>([&](ISignalOnTowerBought& h) { h.OnTowerBought(frame_, player, tower); });
  }
  void StatsModifierAdded(EntityHandle entity, EStatType type, StatModifier* modifier) {
    Raise<ISignalStatsModifierAdded>([&](ISignalStatsModifierAdded& h) { h.StatsModifierAdded(frame_, entity, type, modifier); });
  }
  void StatsModifierRemoved(EntityHandle entity, EStatType type, StatModifier* modifier) {
    Raise<ISignalStatsModifierRemoved>([&](ISignalStatsModifierRemoved& h) { h.StatsModifierRemoved(frame_, entity, type, modifier); });
  }
  void OnBeforeEntityDestroyed(EntityHandle entity) {
    Raise<ISignalOnBeforeEntityDestroyed>([&](ISignalOnBeforeEntityDestroyed& h) { h.OnBeforeEntityDestroyed(frame_, entity); });
  }
  void OnUnitCreated(EntityHandle entity, EntityHandle source, lockstep::AssetId assetRef) {
    Raise<ISignalOnUnitCreated>([&](ISignalOnUnitCreated& h) { h.OnUnitCreated(frame_, entity, source, assetRef); });
  }
  void OnSquadConfigured(EntityHandle entity) {
    Raise<ISignalOnSquadConfigured>([&](ISignalOnSquadConfigured& h) { h.OnSquadConfigured(frame_, entity); });
  }
  void OnSpawn(EntityHandle entity) {
    Raise<ISignalOnSpawn>([&](ISignalOnSpawn& h) { h.OnSpawn(frame_, entity); });
  }
  void OnSpawnCompleted(EntityHandle entity) {
    Raise<ISignalOnSpawnCompleted>([&](ISignalOnSpawnCompleted& h) { h.OnSpawnCompleted(frame_, entity); });
  }
  void OnUnitUpgrade(EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) {
    Raise<ISignalOnUnitUpgrade>([&](ISignalOnUnitUpgrade& h) { h.OnUnitUpgrade(frame_, entity, upgradeSettings); });
  }
  void OnLevelUp(EntityHandle entity) {
    Raise<ISignalOnLevelUp>([&](ISignalOnLevelUp& h) { h.OnLevelUp(frame_, entity); });
  }
  void OnRespawnTimeCompleted(EntityHandle entity) {
    Raise<ISignalOnRespawnTimeCompleted>([&](ISignalOnRespawnTimeCompleted& h) { h.OnRespawnTimeCompleted(frame_, entity); });
  }
  void OnWaveCreepSpawned(EntityHandle entity) {
    Raise<ISignalOnWaveCreepSpawned>([&](ISignalOnWaveCreepSpawned& h) { h.OnWaveCreepSpawned(frame_, entity); });
  }
  void OnHeroSpawned(EntityHandle entity) {
    Raise<ISignalOnHeroSpawned>([&](ISignalOnHeroSpawned& h) { h.OnHeroSpawned(frame_, entity); });
  }
  void UseEmote(EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t powerIndex) {
    Raise<ISignalUseEmote>([&](ISignalUseEmote& h) { h.UseEmote(frame_, playerEntity, playerRef, powerIndex); });
  }
  void EmoteSent(EntityHandle playerEntity, PlayerIndex playerRef, std::uint8_t powerIndex) {
    Raise<ISignalEmoteSent>([&](ISignalEmoteSent& h) { h.EmoteSent(frame_, playerEntity, playerRef, powerIndex); });
  }
  void OnPathCompleted(EntityHandle entity) {
    Raise<ISignalOnPathCompleted>([&](ISignalOnPathCompleted& h) { h.OnPathCompleted(frame_, entity); });
  }
  void OnSpellUnitSpawned(EntityHandle spellEntity, PlayerIndex playerOwner) {
    Raise<ISignalOnSpellUnitSpawned>([&](ISignalOnSpellUnitSpawned& h) { h.OnSpellUnitSpawned(frame_, spellEntity, playerOwner); });
  }
  void OnSpellCasted(AssetRefPowerSettings settings, PlayerIndex player) {
    Raise<ISignalOnSpellCasted>([&](ISignalOnSpellCasted& h) { h.OnSpellCasted(frame_, settings, player); });
  }
  void DragSelectable(EntityHandle entity, FixedVector2 worldPosition, std::uint16_t tile) {
    Raise<ISignalDragSelectable>([&](ISignalDragSelectable& h) { h.DragSelectable(frame_, entity, worldPosition, tile); });
  }
  void OnTowerSkillPurchased(EntityHandle tower, lockstep::FrameBool isFirstSkill) {
    Raise<ISignalOnTowerSkillPurchased>([&](ISignalOnTowerSkillPurchased& h) { h.OnTowerSkillPurchased(frame_, tower, isFirstSkill); });
  }
  void OnWaveStart(std::int8_t waveIndex) {
    Raise<ISignalOnWaveStart>([&](ISignalOnWaveStart& h) { h.OnWaveStart(frame_, waveIndex); });
  }
  void OnWaveBaseSpawnsCompleted() {
    Raise<ISignalOnWaveBaseSpawnsCompleted>([&](ISignalOnWaveBaseSpawnsCompleted& h) { h.OnWaveBaseSpawnsCompleted(frame_); });
  }
  void OnWaveModifierSelected(WaveModifierSelectedData waveModifierSelectedData) {
    Raise<ISignalOnWaveModifierSelected>([&](ISignalOnWaveModifierSelected& h) { h.OnWaveModifierSelected(frame_, waveModifierSelectedData); });
  }
  void DisableMercenaryPower(PlayerIndex player) {
    Raise<ISignalDisableMercenaryPower>([&](ISignalDisableMercenaryPower& h) { h.DisableMercenaryPower(frame_, player); });
  }
  void OnPerkAdded(EntityHandle perk) {
    Raise<ISignalOnPerkAdded>([&](ISignalOnPerkAdded& h) { h.OnPerkAdded(frame_, perk); });
  }
  void OnStageRandomizerSelected(EntityHandle randomizer) {
    Raise<ISignalOnStageRandomizerSelected>([&](ISignalOnStageRandomizerSelected& h) { h.OnStageRandomizerSelected(frame_, randomizer); });
  }
  void OnMapChanged(lockstep::AssetId previousMap) {
    Raise<ISignalOnMapChanged>([&](ISignalOnMapChanged& h) { h.OnMapChanged(frame_, previousMap); });
  }
  void OnPlayerDataSet(PlayerIndex player) {
    Raise<ISignalOnPlayerDataSet>([&](ISignalOnPlayerDataSet& h) { h.OnPlayerDataSet(frame_, player); });
  }

 private:
  template <typename I, typename Call>
  void Raise(Call&& call) {
    RaiseSignal<I>(frame_.Context().Signals(), frame_.Context().Systems(), frame_.Globals().Systems, call);
  }

  Frame& frame_;
};

inline FrameSignals Frame::Signals() { return FrameSignals(*this); }

}  // namespace sim
