#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

struct VisualEffect;  // combat's visual-effect entity, whose removal a unit answers

// A unit's answers to its death, its path's end, its upgrade, the wave's end and its removal, and
// the removal of a visual effect. It also answers what the layers below ask of a unit's life, each
// at the one point where the lower layer needs it (the signals' comments in signals.schema); no rule
// disables this system, so every such request is answered.
class UnitSystemSignalsOnly : public ListedSystem,
                              public ISignalOnDeath,
                              public ISignalOnPathCompleted,
                              public ISignalOnUnitUpgrade,
                              public ISignalOnGameplayStateChanged,
                              public ISignalOnRespawnTimeCompleted,
                              public ISignalInitializeUnit,
                              public ISignalInitializeSpawn,
                              public ISignalStopBehaviour,
                              public ISignalSetUnitStunned,
                              public ISignalDisappearEntity,
                              public ISignalReappearEntity,
                              public ISignalRunBehaviourNow,
                              public ISignalCastAbility,
                              public ISignalOnUnitDamageReceived,
                              public ISignalOnDeathAnimationCompleted,
                              public ISignalOnUnitDestinationReached,
                              public ISignalRemoveModifiersByPlayer,
                              public ISignalOnComponentRemoved<Unit>,
                              public ISignalOnComponentRemoved<VisualEffect> {
 public:
  UnitSystemSignalsOnly() : ListedSystem("UnitSystemSignalsOnly", lockstep::SystemKind::SignalOnly) {}

  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;
  void OnPathCompleted(Frame& frame, EntityHandle entity) override;
  void OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) override;
  void OnGameplayStateChanged(Frame& frame, EGameplayState newState) override;
  void OnRespawnTimeCompleted(Frame& frame, EntityHandle entity) override;
  void InitializeUnit(Frame& frame, EntityHandle entity, PlayerIndex owner, lockstep::AssetId settings, std::uint8_t level,
                      EntityHandle source, std::uint8_t upgradeLevel, ESpawnerType spawnerType) override;
  void InitializeSpawn(Frame& frame, EntityHandle entity, FixedPoint duration, lockstep::FrameBool showProgressBar,
                       lockstep::FrameBool hideChildren, lockstep::FrameBool playStartAnimation,
                       lockstep::FrameBool ignoreSpawnAnimation) override;
  void StopBehaviour(Frame& frame, EntityHandle entity, std::int32_t index) override;
  void SetUnitStunned(Frame& frame, EntityHandle entity, lockstep::FrameBool stunned) override;
  void DisappearEntity(Frame& frame, EntityHandle entity, lockstep::FrameBool destroyWithDelay) override;
  void ReappearEntity(Frame& frame, EntityHandle entity) override;
  void RunBehaviourNow(Frame& frame, EntityHandle entity, std::int32_t index, PlayerIndex owner) override;
  void CastAbility(Frame& frame, EntityHandle entity, std::int32_t index) override;
  void OnUnitDamageReceived(Frame& frame, EntityHandle entity) override;
  void OnDeathAnimationCompleted(Frame& frame, EntityHandle entity) override;
  void OnUnitDestinationReached(Frame& frame, EntityHandle entity) override;
  void RemoveModifiersByPlayer(Frame& frame, EntityHandle entity, PlayerIndex player) override;
  void OnRemoved(Frame& frame, EntityHandle entity, Unit* component) override;
  // Tells the view that a visual-effect entity is gone.
  void OnRemoved(Frame& frame, EntityHandle entity, VisualEffect* component) override;

  // Spends the unit's reward once: PayUnitGoldReward with the unit's owner.
  static void TryGiveGoldReward(Frame& frame, EntityHandle entity, Unit& unit);
};

}  // namespace sim
