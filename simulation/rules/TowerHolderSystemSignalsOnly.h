#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

// Carries out the tower and holder requests, whoever raised them (commands, the bot, the
// tutorial): each is tested in a fixed order, and a refusal logs one error line and changes
// nothing.
class TowerHolderSystemSignalsOnly : public ListedSystem,
                                     public ISignalBuyTower,
                                     public ISignalUpgradeTower,
                                     public ISignalUnlockTowerSkill,
                                     public ISignalSellTower,
                                     public ISignalBuyHolder,
                                     public ISignalCreateTower {
 public:
  TowerHolderSystemSignalsOnly() : ListedSystem("TowerHolderSystemSignalsOnly", lockstep::SystemKind::SignalOnly) {}

  void BuyTower(Frame& frame, PlayerIndex player, EntityHandle holder, AssetRefTowerSettings tower) override;
  void UpgradeTower(Frame& frame, PlayerIndex player, EntityHandle tower) override;
  void UnlockTowerSkill(Frame& frame, PlayerIndex player, EntityHandle tower, std::int32_t skillIndex) override;
  void SellTower(Frame& frame, PlayerIndex player, EntityHandle tower) override;
  void BuyHolder(Frame& frame, PlayerIndex player, EntityHandle holder) override;
  // A polymorph's temporary tower: its unit and a Tower naming the kind, with no holder, barrack or
  // build time.
  void CreateTower(Frame& frame, PlayerIndex owner, lockstep::FixedVector3 position, AssetRefTowerSettings settings,
                   std::uint8_t level, EntityHandle* tower) override;

  static void TryBuyingTower(Frame& frame, PlayerIndex player, EntityHandle holder, AssetRefTowerSettings towerSettings);
  static void TryUpgradingTower(Frame& frame, PlayerIndex player, EntityHandle tower);
  static void TryUnlockingTowerSkill(Frame& frame, PlayerIndex player, EntityHandle tower, std::int32_t skillIndex);
  // Half the tower's cost back, for any state of the tower; silent unless it names a live Tower.
  static void SellTowerInternal(Frame& frame, PlayerIndex player, EntityHandle tower);
  static void TryBuyingHolder(Frame& frame, PlayerIndex player, EntityHandle holder);
};

}  // namespace sim
