#pragma once

#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

struct BuyTowerCommand;
struct SellTowerCommand;
struct UpgradeTowerCommand;
struct UnlockTowerSkillCommand;
struct BuyHolderCommand;

// Mirrors the authored holders (player 0's) for player 1 when the match starts, and turns each
// player's tower and holder commands into their signals while the match is active. A command is
// passed on only when the holder or tower it names is owned by its sender.
class TowerHolderSystem : public ListedSystem {
 public:
  TowerHolderSystem() : ListedSystem("TowerHolderSystem", lockstep::SystemKind::PerTick) {}

  void OnInit(Frame& frame) override;
  void Update(Frame& frame) override;

  static void ProcessCommand(Frame& frame, lockstep::PlayerIndex player, const BuyTowerCommand& command);
  static void ProcessCommand(Frame& frame, lockstep::PlayerIndex player, const SellTowerCommand& command);
  static void ProcessCommand(Frame& frame, lockstep::PlayerIndex player, const UpgradeTowerCommand& command);
  static void ProcessCommand(Frame& frame, lockstep::PlayerIndex player, const UnlockTowerSkillCommand& command);
  static void ProcessCommand(Frame& frame, lockstep::PlayerIndex player, const BuyHolderCommand& command);
};

}  // namespace sim
