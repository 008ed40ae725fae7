#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/MatchRecords.h"
#include "client/cards/DeckInfo.h"
#include "client/session/GameplayInfo.h"
#include "client/shell/IService.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/realtime/Properties.h"
#include "simulation/core/GeneratedRecords.h"

namespace Services {
class Match;
class MatchConfig;
struct MatchRequest;
}  // namespace Services

namespace client {

struct MatchmakingSettings;
class StagesManager;

// Turns a request of the menu (battle button, event match, tutorial) into a running match: writes
// GameplayInfo, builds the configuration and start parameters, asks matchmaking for a room or
// starts an offline match against the bot, falls back to the bot when nobody is found in time,
// and leaves the current scene towards the stage's. A scene object of the services registry;
// main thread, waits as routines on its own object.
class MatchManager final : public engine::Component, public IService {
 public:
  using MatchStarted = std::function<void(::Services::Match*)>;

  void StartMatch(const DeckInfo& playerDeck, MatchStarted onMatchStarted, std::function<void()> onMatchTimeout);
  // A bot match on a random stage of the current arena after the forced-bot delay.
  void StartMatchOffline(const DeckInfo& playerDeck, MatchStarted onMatchStarted);
  // An immediate bot match on the stage.
  void StartMatchOffline(const DeckInfo& playerDeck, const Stage& stage, std::optional<sim::EBotDifficulty> forcedDifficulty);
  void StartMatchOfflineWithDelay(const DeckInfo& playerDeck, const Stage& stage, MatchStarted onMatchStarted,
                                  std::optional<sim::EBotDifficulty> forcedDifficulty);
  void StartTutorialMatch(const DeckInfo* playerDeck, bool allowDelay, MatchStarted onMatchStarted);
  void StartMatchEventOnline(GameMatchSetting setting);
  void StartDebugMatchOffline(const Stage& stage, const DeckInfo& playerDeck, const DeckInfo& botDeck, sim::EBotDifficulty difficulty);
  void StartDebugMatchOnline(const Stage* stage, const DeckInfo& playerDeck, MatchStarted onMatchStarted,
                             std::shared_ptr<MapAssetList> debugStages, const std::string& region);
  void CancelMatch();
  void ClearCallbacks();
  void StartGame();
  void QuitToStartScene();
  void QuitToMainScene();
  // The tutorial match after this one: the default deck, no delay.
  void StartNextTutorialMatch();
  [[nodiscard]] bool QuittingToStartScene() const;
  [[nodiscard]] std::string GetPlayerName() const;
  [[nodiscard]] std::string GetUserId() const;
  [[nodiscard]] DeckInfo GetDefaultPlayerDeck() const;

  // Start parameters for the map (none: an invalid id).
  [[nodiscard]] MatchRunner::StartParameters CreateStartParameters(lockstep::AssetId mapId);
  // The base room request and the event room request.
  [[nodiscard]] std::shared_ptr<::Services::MatchRequest> CreateMatchRequest(std::shared_ptr<sim::RuntimeConfig> configuration,
                                                                           std::int32_t timeout) const;
  [[nodiscard]] std::shared_ptr<::Services::MatchRequest> GetRoomPropertiesForEventMatch(const GameMatchSetting& setting,
                                                                                       const std::string& userId,
                                                                                       const MatchRunner::StartParameters& startParameters,
                                                                                       std::int32_t timeout,
                                                                                       const MatchmakingSettings& settings) const;

  // Room properties and the pre-battle call.
  void OnMatchConnected(::Services::Match& match);
  void OnMatchEventConnected(::Services::Match& match);
  void OnDebugMatchConnected(::Services::Match& match);
  // The master's configuration as the room's "MatchConfig": map, terrain and randomizers folded
  // into its own.
  void OnUpdateConfig(::Services::Match& match, ::Services::MatchConfig& config);
  // Both clients play the room's configuration; false (analytics error) when it is not a
  // configuration this client can play.
  bool SetGameplayInfoFromRoomProperties(::Services::Match& match);
  engine::Routine PreBattle(std::string matchId, std::function<void(const backend::PreBattleData&)> onSuccess);
  engine::Routine SetOpponentUserId(std::shared_ptr<::Services::Match> match);
  [[nodiscard]] const std::string& PreBattleOpponentId() const { return preBattleOpponentId_; }

  // The request's room match started, or nobody came before its time-out (the bot match then).
  void OnMatchStarted(::Services::Match& match);
  void OnMatchTimedOut(::Services::Match& match);
  void OnMatchEventStarted(::Services::Match& match);
  void OnMatchEventTimedOut(::Services::Match& match);
  void OnDebugMatchStarted(::Services::Match& match);

  void Initialize(IServiceProvider& provider) override;
  void Deinitialize() override {}
  void Tick() override {}

 protected:
  void OnDestroy() override;

 private:
  // The start flows (MatchManager.cpp).
  struct Handlers {
    int connected = 0, started = 0, timedOut = 0;
  };
  void StartMatchEventOffline(const Stage& stage);
  // Removes the handlers from the request's Match (all three, or only connected and started).
  void Unsubscribe(bool timedOutToo);
  // Runs the request and attaches the handlers; a handler left empty is not attached.
  void RunRequest(std::shared_ptr<::Services::MatchRequest> request, std::function<void(::Services::Match&)> connected,
                  std::function<void(::Services::Match&)> started, std::function<void(::Services::Match&)> timedOut);
  using Fallback = void (MatchManager::*)();
  // The room's description replaces the request's, then the pre-battle call and the stage; a
  // room this client cannot play ends the request as a time-out, then the fallback (if any).
  void StartRoomMatch(::Services::Match& match, Fallback fallback);
  // Time-out callback, callbacks forgotten, matchmaking left.
  void EndRequestAsTimedOut();
  // The bot fallbacks: a random stage of the current arena; the event's fixed or random stage.
  void StartBotOnRandomStage();
  void StartEventBot();
  engine::Routine PreBattleThenStart(std::string matchId);
  engine::Routine DelayedOfflineStart(DeckInfo playerDeck, Stage stage, MatchStarted onMatchStarted,
                                      std::optional<sim::EBotDifficulty> forcedDifficulty, float seconds);
  void StopPendingOfflineStart();
  engine::RoutineHandle pendingOfflineStart_;
  std::weak_ptr<::Services::Match> requestMatch_;
  Handlers handlers_;

  MatchStarted onMatchStarted_;
  std::function<void()> onMatchTimeout_;
  std::function<void()> onMatchCanceled_;
  std::vector<const Stage*> stagesTemp_;
  std::string preBattleOpponentId_;
  IServiceProvider* provider_ = nullptr;

  // Room properties (MatchManagerRoom.cpp).
  [[nodiscard]] StagesManager* Stages() const;
  [[nodiscard]] sim::AssetRefTerrainSettings CurrentArenaTerrain() const;
  void SendRoomProperties(const realtime::Properties& properties);
  void SubscribeUpdateConfig(::Services::Match& match);
  std::weak_ptr<::Services::Match> updateConfigMatch_;
};

}  // namespace client
