#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "client/cards/DeckInfo.h"
#include "client/session/Arenas.h"
#include "client/session/MatchGame.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/rules/GeneratedRecords.h"

namespace Services {
class Match;
}

namespace client {

// One match request: filled by the menu for an event match and by MatchManager::StartMatch for
// a player match.
struct GameMatchSetting {
  DeckInfo playerDeck;
  std::function<void(::Services::Match*)> onMatchStarted;  // may receive none
  std::function<void()> onMatchTimeout;
  std::function<void()> onMatchCancel;
  sim::EInGameEvent eventType = sim::EInGameEvent::NONE;
  std::int32_t boosterLevel = 0;
  std::int32_t cardLevel = 0;
  std::int32_t creepLevel = 0;
  sim::EBotDifficulty botDifficulty = sim::EBotDifficulty::Normal;
  bool OnlyPvP = false;  // the event allows only player opponents
  bool IsDebug = false;
  const Stage* stage = nullptr;  // a fixed stage of the event; points into the stages manager's lists
  std::string eventId;  // the backend id of the event
};

// The one description of the match about to be played; every start operation makes a new one.
struct GameplayInfo {
  MatchRunner::StartParameters StartParams{};
  std::string ClientID;
  std::string SceneName;
  std::string PlayerName;
  std::string BotName;
  std::int32_t CurrentArenaIndex = -1;
  DeckInfo PlayerDeck;
  client::GameMatchSetting GameMatchSetting;
  DeckInfo BotDeck;
  sim::EBotDifficulty BotDifficulty = sim::EBotDifficulty::Normal;
  std::int32_t BotTrophies = 0;
  std::int32_t BotMedals = 0;
  std::string MatchId;
  bool IsDebugMatch = false;
  bool IsReconnecting = false;  // always false: a running match is never rejoined

  // The current record (Game::GameplayInfo); none before the first start.
  static std::shared_ptr<GameplayInfo>& Current();
};

}  // namespace client
