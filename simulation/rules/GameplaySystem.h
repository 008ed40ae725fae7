#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

// The gameplay state machine: creates Gameplay on simulation start, advances it every
// tick and sets the players up when their data arrives.
class GameplaySystem : public ListedSystem,
                       public ISignalOnMapChanged,
                       public ISignalOnPlayerDataSet,
                       public ISignalAddPlayerGold,
                       public ISignalPayUnitGoldReward,
                       public ISignalApplyLivesPenalty,
                       public ISignalKilledKillToWinUnit {
 public:
  GameplaySystem() : ListedSystem("GameplaySystem", lockstep::SystemKind::PerTick) {}

  void OnInit(Frame& frame) override;
  void Update(Frame& frame) override;
  // The navigation mesh of the map belongs to the framework's navigation support, which this
  // framework does not have and no rule reads: nothing to do.
  void OnMapChanged(Frame& frame, lockstep::AssetId previousMap) override;
  void OnPlayerDataSet(Frame& frame, PlayerIndex player) override;
  // To the last player of that index in entity order, clamped to what a player holds.
  void AddPlayerGold(Frame& frame, PlayerIndex player, std::int32_t gold) override;
  // To the last player in entity order who does not own the unit, with that player's multiplier.
  void PayUnitGoldReward(Frame& frame, PlayerIndex unitOwner, std::int32_t reward) override;
  void ApplyLivesPenalty(Frame& frame, EntityHandle attacker, PlayerIndex defender, std::int32_t penalty) override;
  void KilledKillToWinUnit(Frame& frame, PlayerIndex player, lockstep::FrameBool hasPosition,
                           lockstep::FixedVector2 position) override;
};

}  // namespace sim
