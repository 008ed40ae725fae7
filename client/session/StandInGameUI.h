#pragma once

#include <string>
#include <vector>

namespace client {

// The HUD controller's answer the stage scene needs before the HUD is built: it logs what the HUD
// would do and does nothing else; the application lists it at boot among the stand-ins.
struct StandInGameUI {
  // The opponent left before the battle. The HUD would report the end of the match with that
  // reason and end the match as this player's win.
  static void OnPlayerDisconnectOnPreBattle(const std::string& opponentName);
  // The opponent names it was called with, in order.
  static std::vector<std::string>& Calls();
};

}  // namespace client
