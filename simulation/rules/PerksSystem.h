#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

// Creates a player's perks when the player is set up, runs every perk on entering Match and
// resets it on entering the selection (once per perks manager), forwards unit spawns and deaths,
// and gives the units of a player's powers the bonus of that player's power perks.
class PerksSystem : public ListedSystem,
                    public ISignalOnPlayerInitialized,
                    public ISignalOnGameplayStateChanged,
                    public ISignalOnSpawnCompleted,
                    public ISignalOnDeath,
                    public ISignalOnSpellUnitSpawned,
                    public ISignalOnComponentRemoved<Perk> {
 public:
  PerksSystem() : ListedSystem("PerksSystem", lockstep::SystemKind::PerTick) {}

  void OnPlayerInitialized(Frame& frame, PlayerIndex player, EntityHandle entity) override;
  void OnGameplayStateChanged(Frame& frame, EGameplayState newState) override;
  void OnSpawnCompleted(Frame& frame, EntityHandle entity) override;
  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;
  void OnSpellUnitSpawned(Frame& frame, EntityHandle spellEntity, PlayerIndex playerOwner) override;
  void OnRemoved(Frame& frame, EntityHandle entity, Perk* component) override;
};

}  // namespace sim
