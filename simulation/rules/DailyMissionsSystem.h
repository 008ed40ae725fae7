#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

// Counts per player what the daily missions ask for; a player without DailyMissions counts nothing.
// Towers count what was built, upgraded and unlocked, not what was asked for: a refused request
// counts nothing.
class DailyMissionsSystem : public ListedSystem,
                            public ISignalOnPlayerInitialized,
                            public ISignalOnTowerBought,
                            public ISignalOnTowerUpgraded,
                            public ISignalOnTowerSkillPurchased,
                            public ISignalOnDeath,
                            public ISignalOnHealthChanged,
                            public ISignalOnSpellUnitSpawned,
                            public ISignalOnSpellCasted {
 public:
  DailyMissionsSystem() : ListedSystem("DailyMissionsSystem", lockstep::SystemKind::SignalOnly) {}

  void OnPlayerInitialized(Frame& frame, PlayerIndex player, EntityHandle entity) override;
  void OnTowerBought(Frame& frame, PlayerIndex player, EntityHandle tower) override;
  void OnTowerUpgraded(Frame& frame, PlayerIndex player, EntityHandle tower) override;
  // For the tower's owner.
  void OnTowerSkillPurchased(Frame& frame, EntityHandle tower, lockstep::FrameBool isFirstSkill) override;
  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;
  void OnHealthChanged(Frame& frame, HealthData healthData, FixedPoint valueApplied) override;
  void OnSpellUnitSpawned(Frame& frame, EntityHandle unit, PlayerIndex player) override;
  void OnSpellCasted(Frame& frame, AssetRefPowerSettings settings, PlayerIndex player) override;

  // The counters on that player's entity; null without them.
  [[nodiscard]] static DailyMissions* Counters(Frame& frame, PlayerIndex player);
};

}  // namespace sim
