#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

struct VisualEffect;  // combat's visual-effect entity, whose removal a unit answers

// A unit's answers to its death, its path's end, its upgrade, the wave's end and its removal, and
// the removal of a visual effect.
class UnitSystemSignalOnly : public ListedSystem,
                             public ISignalOnDeath,
                             public ISignalOnPathCompleted,
                             public ISignalOnUnitUpgrade,
                             public ISignalOnGameplayStateChanged,
                             public ISignalOnRespawnTimeCompleted,
                             public ISignalOnComponentRemoved<Unit>,
                             public ISignalOnComponentRemoved<VisualEffect> {
 public:
  UnitSystemSignalOnly() : ListedSystem("UnitSystemSignalOnly", lockstep::SystemKind::SignalOnly) {}

  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;
  void OnPathCompleted(Frame& frame, EntityHandle entity) override;
  void OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) override;
  void OnGameplayStateChanged(Frame& frame, EGameplayState newState) override;
  void OnRespawnTimeCompleted(Frame& frame, EntityHandle entity) override;
  void OnRemoved(Frame& frame, EntityHandle entity, Unit* component) override;
  // Tells the view that a visual-effect entity is gone.
  void OnRemoved(Frame& frame, EntityHandle entity, VisualEffect* component) override;

  // Pays the unit's reward once to the player that does not own it (the last such one found);
  // the player's gold saturates at 65535.
  static void TryGiveGoldReward(Frame& frame, EntityHandle entity, Unit& unit);
  // The defender loses min(LivesPenalty, Lives) lives (a negative penalty costs none).
  static void ApplyLivesPenalty(Frame& frame, EntityHandle entity, PlayerIndex defender, std::int32_t penalty);
};

}  // namespace sim
