/*
 * Stands in for the HUD when an opponent leaves early, keeping each name in one list shared by the
 * whole process that lasts until a caller clears it.
 */
#include "client/session/StandInGameUI.h"

#include "platform/engine/Logger.h"

namespace client {

void StandInGameUI::OnPlayerDisconnectOnPreBattle(const std::string& opponentName) {
  Calls().push_back(opponentName);
  engine::Logger::LogWarning("GameUI stand-in: opponent '" + opponentName +
                             "' left before the battle; the HUD would report the match's end for that reason and end it as a win");
}

std::vector<std::string>& StandInGameUI::Calls() {
  static std::vector<std::string> calls;
  return calls;
}

}  // namespace client
