/*
 * Starts, cancels and leaves matches, against other players or a bot. Each start method fills a
 * new GameplayInfo and makes it current, and later steps such as the bot fallbacks read the deck
 * and settings from there. Online starts go through RunRequest, whose events lead to
 * StartRoomMatch or, on a time-out, to a bot match; offline starts build a Local configuration.
 * The paths that reach a match end in StartGame, which names the next stage on the current scene
 * and finishes it. A pending delayed start, the request's handlers and the caller's callbacks are
 * members, so CancelMatch and OnDestroy can undo them.
 */
#include "client/session/MatchManager.h"

#include "client/match/MatchExit.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "client/backend/Analytics.h"
#include "client/backend/DataManager.h"
#include "client/backend/RoadRecords.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/backend/UserRecords.h"
#include "client/match/MatchExit.h"
#include "client/session/Event.h"
#include "client/session/Match.h"
#include "client/session/MatchRequest.h"
#include "client/session/MatchmakingConstants.h"
#include "client/session/MatchmakingSettings.h"
#include "client/session/MatchmakingUtils.h"
#include "client/session/Matchmaking.h"
#include "client/session/Network.h"
#include "client/session/SessionConfiguration.h"
#include "client/session/StagesManager.h"
#include "client/session/StagesManagerBotUtils.h"
#include "client/shell/Scene.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "simulation/core/Constants.h"
#include "simulation/rules/GeneratedAssets.h"

namespace client {

namespace {

constexpr const char* StartSceneName = "StartScene";
constexpr const char* MainSceneName = "MainScene";

// Gives null instead of failing when no provider is set, so calls before Initialize behave as if
// the service were missing.
template <typename T>
T* ServiceOf(const IServiceProvider* provider) {
  return provider != nullptr ? provider->GetService<T>() : nullptr;
}
StagesManager* StagesOf(const IServiceProvider* provider) { return ServiceOf<StagesManager>(provider); }
Services::Matchmaking* MatchmakingOf(const IServiceProvider* provider) { return ServiceOf<Services::Matchmaking>(provider); }

Scene* CurrentScene() {
  const auto& hook = backend::ShellHooks::Get().currentScene;
  // The hook is optional; without it there is no current scene, and StartGame can only log an
  // error.
  return hook ? hook() : nullptr;
}

std::shared_ptr<backend::ArenaData> ArenaRecord(const StagesManager* stages) {
  if (stages == nullptr) return nullptr;
  return backend::TrophyRoadDataManager::Instance()->GetArena(stages->GetCurrentArenaId());
}

// -1 stands for no arena, the same value that event and debug matches store themselves.
std::int32_t CurrentArenaIndex(const StagesManager* stages) {
  const Arena* arena = stages != nullptr ? stages->GetCurrentArena() : nullptr;
  return arena != nullptr ? arena->arenaIndex : -1;
}

void Invoke(const MatchManager::MatchStarted& callback, Services::Match* match) {
  Services::ActionExtensions::SafeInvoke(callback, match);
}
void Invoke(const std::function<void()>& callback) { Services::ActionExtensions::SafeInvoke(callback); }

// Shared end of the start methods that find no stage; the text names the flow in the error log,
// and no scene change follows.
void NoStage(const char* flow) { backend::AnalyticsBridge::LogError(std::string("MatchManager: no stage to play (") + flow + ")"); }

}  // namespace

void MatchManager::Initialize(IServiceProvider& provider) {
  // Set before CancelMatch, which looks up the matchmaking service through it to leave a running
  // request.
  provider_ = &provider;
  // Clears callbacks and any pending start, so that a repeated initialisation begins without a
  // match under way.
  CancelMatch();
  // The match's ways out, asked for by the end screens.
  MatchExit::QuitToStartSceneRequested().Disconnect(Signal<>::Bind(this, &MatchManager::QuitToStartScene));
  // Each handler is disconnected before it is connected, so initialising again does not leave it
  // connected twice.
  MatchExit::QuitToStartSceneRequested().Connect(Signal<>::Bind(this, &MatchManager::QuitToStartScene));
  MatchExit::NextTutorialMatchRequested().Disconnect(Signal<>::Bind(this, &MatchManager::StartNextTutorialMatch));
  MatchExit::NextTutorialMatchRequested().Connect(Signal<>::Bind(this, &MatchManager::StartNextTutorialMatch));
  // Captures this manager, so OnDestroy has to reset it. Without a stages manager the tutorial
  // counts as completed.
  MatchExit::TutorialCompleted() = [this] {
    const StagesManager* stages = Stages();
    return stages == nullptr || stages->IsTutorialCompleted();
  };
}

// No deck, delay or callback: the match starts at once with the default deck on the stage that
// follows the completed ones.
void MatchManager::StartNextTutorialMatch() { StartTutorialMatch(nullptr, false, nullptr); }

// Removes everything that could still call into this object: the delayed routine, the handlers on
// the match and the exit signals, all of which hold its address.
void MatchManager::OnDestroy() {
  StopPendingOfflineStart();
  Unsubscribe(true);
  MatchExit::QuitToStartSceneRequested().Disconnect(Signal<>::Bind(this, &MatchManager::QuitToStartScene));
  MatchExit::NextTutorialMatchRequested().Disconnect(Signal<>::Bind(this, &MatchManager::StartNextTutorialMatch));
  // Without a provider Initialize never ran here, so a function found there is not this manager's
  // to clear.
  if (provider_ != nullptr) MatchExit::TutorialCompleted() = nullptr;
}

std::string MatchManager::GetPlayerName() const { return backend::SettingsDataManager::Instance()->GetUserName(); }

std::string MatchManager::GetUserId() const { return backend::SettingsDataManager::GetUserId(); }

// Takes the first towers and powers of the gameplay settings, up to the simulation's limits, and
// the default hero, each at level 1. Without settings the deck comes back empty.
DeckInfo MatchManager::GetDefaultPlayerDeck() const {
  DeckInfo deck;
  const StagesManager* stages = StagesOf(provider_);
  const sim::GameplaySettings* settings = stages != nullptr ? stages->GetGameplaySettings() : nullptr;
  if (settings == nullptr) return deck;
  for (std::size_t i = 0; i < settings->AllTowers.size() && i < sim::Constants::TowersMaxAvailable; ++i) {
    sim::TowerCardInfo tower{};
    tower.Level = 1;
    tower.Settings = settings->AllTowers[i];
    deck.AddCard(tower);
  }
  for (std::size_t i = 0; i < settings->AllPowers.size() && i < sim::Constants::PowersMaxAvailable; ++i) {
    sim::PowerCardInfo power{};
    power.Level = 1;
    power.Settings = settings->AllPowers[i];
    deck.AddCard(power);
  }
  sim::HeroCardInfo hero{};
  hero.Level = 1;
  hero.Settings = settings->DefaultHero;
  deck.AddCard(hero);
  return deck;
}

// Common base of online and offline starts. It describes a multiplayer match for two with one
// local player; bot matches change the mode to Local afterwards. The configuration is held by a
// shared pointer, so copies of the parameters point to the same one and later changes show in all
// of them. A mapId of None is passed when no stage is chosen yet.
MatchRunner::StartParameters MatchManager::CreateStartParameters(lockstep::AssetId mapId) {
  StagesManager* stages = StagesOf(provider_);
  auto config = std::make_shared<sim::RuntimeConfig>();
  config->Map = mapId;
  if (stages != nullptr) config->GameplaySettings = stages->GetAssetRefGameplaySettings();
  config->Seed = engine::Engine::Get().GetRandom().Range(std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max());
  const Arena* arena = stages != nullptr ? stages->GetCurrentArena() : nullptr;
  // If the arena is missing or disables them, the ids keep their defaults and the versus screen
  // hides the randomizer texts.
  if (arena != nullptr && !arena->disableStageRandomizers) {
    sim::AssetRefStageRandomizerSettings positive{}, negative{};
    stages->GetStageRandomizersPair(positive, negative);
    config->StagePositiveRandomizerId = positive.Id;
    config->StageNegativeRandomizerId = negative.Id;
  }
  // The powers are turned off only by a record that says so; a missing record leaves them on.
  if (auto record = ArenaRecord(stages); record != nullptr && !record->PowerButton) config->MercenaryPowersDisabled = true;

  MatchRunner::StartParameters parameters;
  parameters.RuntimeConfig = std::move(config);
  parameters.SessionConfig = SessionConfiguration::Instance();
  parameters.Mode = lockstep::GameMode::Multiplayer;
  parameters.InitialFrame = 0;
  parameters.PlayerCount = 2;
  parameters.LocalPlayerCount = 1;
  return parameters;
}

// Starts a ranked match. A player with a low win rate gets a bot after a short delay; others get a
// matchmaking request filtered by arena, trophies or medals, card level and win rate, with a bot
// as the answer to a time-out.
void MatchManager::StartMatch(const DeckInfo& playerDeck, MatchStarted onMatchStarted, std::function<void()> onMatchTimeout) {
  StagesManager* stages = StagesOf(provider_);
  // No map yet, because a player match learns its stage from the room.
  auto parameters = CreateStartParameters(lockstep::AssetId::None);

  auto info = std::make_shared<GameplayInfo>();
  info->PlayerName = GetPlayerName();
  info->StartParams = parameters;
  info->PlayerDeck = playerDeck;
  info->CurrentArenaIndex = CurrentArenaIndex(stages);
  info->GameMatchSetting.playerDeck = playerDeck;
  info->GameMatchSetting.boosterLevel = playerDeck.BoosterLevel;
  // Published before the request runs, since StartBotOnRandomStage later takes the player's deck
  // from it.
  GameplayInfo::Current() = info;

  const auto user = backend::DataManagerBase::GetUserData();
  const auto arenaRecord = ArenaRecord(stages);
  if (user == nullptr || arenaRecord == nullptr) {
    backend::AnalyticsBridge::LogError("MatchManager: no user or arena record to start a match");
    return;
  }
  const std::int32_t winRate = user->winRate;
  // The limit itself still counts as low: with a limit of 30, a win rate of 30 gets a bot and 31
  // goes on to matchmaking.
  if (winRate <= arenaRecord->WinRateLowerLimit) {
    const Stage* stage = stages != nullptr ? stages->GetCurrentArenaRandomStage(stagesTemp_) : nullptr;
    if (stage == nullptr) return NoStage("forced bot");
    StartMatchOfflineWithDelay(playerDeck, *stage, std::move(onMatchStarted), std::nullopt);
    return;
  }

  const float cardLevel = playerDeck.GetAvgCardLevel();
  const std::string userId = GetUserId();
  std::int32_t arenaIndex = 0;
  const ArenaMatchmakingGroup* group = stages != nullptr ? stages->GetCurrentArenaGroup(arenaIndex) : nullptr;
  const bool coliseum = stages != nullptr && stages->InColiseum();
  // In the coliseum medals take the place of trophies, both in the room's property and in the
  // filter.
  const std::int32_t trophies = coliseum ? user->medals : user->trophies;

  const auto& settings = MatchmakingSettings::Instance();
  const Arena* arena = stages != nullptr ? stages->GetCurrentArena() : nullptr;
  // Values below 2 count as 1, so an unset multiplier cannot cut the wait to zero. A bot timeout
  // of 10 with a multiplier of 3 gives 30.
  const std::int32_t multiplier = arena != nullptr && arena->matchmakingWaitTimeMultiplier >= 2 ? arena->matchmakingWaitTimeMultiplier : 1;
  auto request = CreateMatchRequest(parameters.RuntimeConfig, settings.botTimeout * multiplier);
  request->Region = MatchmakingUtils::GetRequestRegion(ServiceOf<Services::Network>(provider_), settings);

  using MC = MatchmakingConstants;
  const std::string groupId = group != nullptr ? group->id : std::string();
  request->RoomProperties[MC::FILTERING_PROP_ARENA] = groupId;
  request->RoomProperties[MC::FILTERING_PROP_TROPHIES_OR_MEDALS] = trophies;
  request->RoomProperties[MC::FILTERING_PROP_CARD_LEVEL] = cardLevel;
  request->RoomProperties[MC::FILTERING_PROP_USER_ID] = userId;
  request->RoomProperties[MC::FILTERING_PROP_WIN_RATE] = winRate;
  // An arena without a valid terrain stores an explicit null, so the property is present either
  // way.
  request->RoomProperties[MC::PROP_TERRAIN] = arena != nullptr && arena->terrain.IsValid()
                                              ? realtime::Value(static_cast<std::int64_t>(arena->terrain.Id.Value))
                                              : realtime::Value(nullptr);
  // The lobby gets the five values used for filtering; the terrain remains a property of the room
  // alone.
  request->RoomPropertiesForLobby = {MC::FILTERING_PROP_ARENA, MC::FILTERING_PROP_TROPHIES_OR_MEDALS, MC::FILTERING_PROP_CARD_LEVEL,
                                     MC::FILTERING_PROP_USER_ID, MC::FILTERING_PROP_WIN_RATE};
  request->TypedLobby = realtime::TypedLobby{MC::LobbyBattle, realtime::LobbyType::SqlLobby};
  request->SQLLobbyFilter = MatchmakingUtils::GetPlayerFilterSql(userId, groupId, trophies, cardLevel, winRate,
                                                                      arenaRecord->WinRateUpperLimit, coliseum, settings);
  engine::Logger::Log("SQLLobbyFilter = " + request->SQLLobbyFilter);

  RunRequest(std::move(request), [this](Services::Match& m) { OnMatchConnected(m); }, [this](Services::Match& m) { OnMatchStarted(m); },
             [this](Services::Match& m) { OnMatchTimedOut(m); });
  // Kept until StartRoomMatch or EndRequestAsTimedOut calls and clears them, or a cancel drops
  // them.
  onMatchStarted_ = std::move(onMatchStarted);
  onMatchTimeout_ = std::move(onMatchTimeout);
}

// Runs the request and attaches the three handlers to the match it returns. The tokens go into
// handlers_ so that Unsubscribe can remove them later. Without a service or a match nothing is
// attached, and no handler will be called.
void MatchManager::RunRequest(std::shared_ptr<Services::MatchRequest> request, std::function<void(Services::Match&)> connected,
                              std::function<void(Services::Match&)> started, std::function<void(Services::Match&)> timedOut) {
  Services::Matchmaking* matchmaking = MatchmakingOf(provider_);
  if (matchmaking == nullptr) {
    engine::Logger::LogError("MatchManager: no matchmaking service");
    return;
  }
  auto match = matchmaking->Run(std::move(request));
  // A weak reference: this manager does not keep the match alive, and Unsubscribe has to check
  // that it still exists.
  requestMatch_ = match;
  handlers_ = {};
  if (match == nullptr) return;
  handlers_.connected = match->Connected.Add(std::move(connected));
  handlers_.started = match->Started.Add(std::move(started));
  handlers_.timedOut = match->TimedOut.Add(std::move(timedOut));
}

// Detaches this manager from the current match and forgets it. With timedOutToo false the time-out
// handler stays on the match, and its token is dropped along with the others. A match that is
// already gone needs no removal, so calling this twice does no harm.
void MatchManager::Unsubscribe(bool timedOutToo) {
  if (auto match = requestMatch_.lock()) {
    match->Connected.Remove(handlers_.connected);
    match->Started.Remove(handlers_.started);
    if (timedOutToo) match->TimedOut.Remove(handlers_.timedOut);
  }
  handlers_ = {};
  requestMatch_.reset();
}

// Common path of the three started events. It reads the room's properties into GameplayInfo, tells
// the caller, then runs the pre-battle call and leaves for the stage. The fallback is a member
// function that starts a bot match when the room cannot be played; null means that no match
// follows.
void MatchManager::StartRoomMatch(Services::Match& match, Fallback fallback) {
  // A room configuration this client cannot play ends the request as a time-out does.
  if (!SetGameplayInfoFromRoomProperties(match)) {
    EndRequestAsTimedOut();
    if (fallback != nullptr) (this->*fallback)();
    return;
  }
  Invoke(onMatchStarted_, &match);
  // Both are dropped once the match has started, so a later time-out or cancel cannot report to
  // the caller again.
  onMatchStarted_ = nullptr;
  onMatchTimeout_ = nullptr;
  const realtime::Room* room = match.Room();
  // The room's name serves as the match id of the pre-battle call; without a room the id is empty.
  engine::Engine::Get().Routines().Start(this, PreBattleThenStart(room != nullptr ? room->Name : std::string()));
}

// Tells the caller first, then drops both callbacks and leaves matchmaking. The callers start
// their bot match only after this, when the request is over.
void MatchManager::EndRequestAsTimedOut() {
  Invoke(onMatchTimeout_);
  onMatchTimeout_ = nullptr;
  onMatchStarted_ = nullptr;
  if (auto* matchmaking = MatchmakingOf(provider_)) matchmaking->Leave();
}

// Replaces a failed ranked request with a bot match on a random stage of the current arena, using
// the deck the request was started with.
void MatchManager::StartBotOnRandomStage() {
  const StagesManager* stages = StagesOf(provider_);
  const Stage* stage = stages != nullptr ? stages->GetCurrentArenaRandomStage(stagesTemp_) : nullptr;
  auto info = GameplayInfo::Current();
  if (stage == nullptr || info == nullptr) return NoStage("time-out");
  StartMatchOffline(info->PlayerDeck, *stage, std::nullopt);
}

void MatchManager::StartEventBot() {
  auto info = GameplayInfo::Current();
  if (info == nullptr) return NoStage("event time-out");
  const StagesManager* stages = StagesOf(provider_);
  const Stage* stage = nullptr;
  // A scene name here means that a fixed stage was asked for, so the bot match uses that same
  // stage; an empty one lets the event type choose at random.
  if (!info->SceneName.empty()) {
    stage = info->GameMatchSetting.stage;
  } else if (stages != nullptr) {
    stage = stages->GetRandomStageByGameEvent(info->GameMatchSetting.eventType, stagesTemp_);
  }
  if (stage == nullptr) return NoStage("event time-out");
  StartMatchEventOffline(*stage);
}

// The match id is taken by value, because the routine outlives the call that started it. The scene
// is left only after the pre-battle call has ended, and no callback is passed for its data.
engine::Routine MatchManager::PreBattleThenStart(std::string matchId) {
  co_await PreBattle(std::move(matchId), nullptr);
  StartGame();
}

void MatchManager::OnMatchStarted(Services::Match& match) {
  Unsubscribe(true);
  StartRoomMatch(match, &MatchManager::StartBotOnRandomStage);
}

void MatchManager::OnMatchEventStarted(Services::Match& match) {
  Unsubscribe(false);
  const auto info = GameplayInfo::Current();
  const bool onlyPvP = info != nullptr && info->GameMatchSetting.OnlyPvP;
  // An event for players only gets no bot, so an unplayable room simply ends the request.
  StartRoomMatch(match, onlyPvP ? nullptr : &MatchManager::StartEventBot);
}

void MatchManager::OnDebugMatchStarted(Services::Match& match) {
  Unsubscribe(true);
  // A debug match has no fallback either.
  StartRoomMatch(match, nullptr);
}

// The handlers go first, so no further event of this match arrives while the bot match is being
// set up.
void MatchManager::OnMatchTimedOut(Services::Match& /*match*/) {
  Unsubscribe(true);
  EndRequestAsTimedOut();
  StartBotOnRandomStage();
}

void MatchManager::OnMatchEventTimedOut(Services::Match& /*match*/) {
  Unsubscribe(true);
  EndRequestAsTimedOut();
  StartEventBot();
}

// Picks a random stage of the current arena and starts after the same random delay as a forced bot
// match. No difficulty is forced.
void MatchManager::StartMatchOffline(const DeckInfo& playerDeck, MatchStarted onMatchStarted) {
  const StagesManager* stages = StagesOf(provider_);
  const Stage* stage = stages != nullptr ? stages->GetCurrentArenaRandomStage(stagesTemp_) : nullptr;
  if (stage == nullptr) return NoStage("versus bot");
  StartMatchOfflineWithDelay(playerDeck, *stage, std::move(onMatchStarted), std::nullopt);
}

// Starts a bot match at once, without matchmaking. The bot is configured before the start
// parameters are built, because the configuration copies the difficulty from the GameplayInfo.
void MatchManager::StartMatchOffline(const DeckInfo& playerDeck, const Stage& stage, std::optional<sim::EBotDifficulty> forcedDifficulty) {
  StagesManager* stages = StagesOf(provider_);
  auto info = std::make_shared<GameplayInfo>();
  info->PlayerName = GetPlayerName();
  info->SceneName = stage.sceneName;
  info->PlayerDeck = playerDeck;
  // There is no room to take an id from, so one is generated here.
  info->MatchId = backend::AnalyticsUtils::GenerateId();
  info->CurrentArenaIndex = CurrentArenaIndex(stages);
  GameplayInfo::Current() = info;

  const auto arenaRecord = ArenaRecord(stages);
  const sim::AssetRefGameplaySettings gameplaySettings = stages != nullptr ? stages->GetAssetRefGameplaySettings() : sim::AssetRefGameplaySettings{};
  StagesManagerBotUtils::ConfigureBot(*info, stage, gameplaySettings, arenaRecord.get(), forcedDifficulty);

  info->StartParams = CreateStartParameters(stage.map);
  auto& config = *info->StartParams.RuntimeConfig;
  // The versus view reads this flag too: together with a valid player deck it makes it show the
  // bot from GameplayInfo and skip the pre-battle data.
  config.PlayVersusBot = true;
  config.BotDifficulty = static_cast<std::uint8_t>(info->BotDifficulty);
  const Arena* arena = stages != nullptr ? stages->GetCurrentArena() : nullptr;
  // Before the training arena is completed, the terrain keeps its default.
  if (stages != nullptr && stages->IsTrainingArenaCompleted() && arena != nullptr) config.TerrainSettings = arena->terrain;
  info->StartParams.Mode = lockstep::GameMode::Local;
  StartGame();
}

void MatchManager::StartMatchOfflineWithDelay(const DeckInfo& playerDeck, const Stage& stage, MatchStarted onMatchStarted,
                                              std::optional<sim::EBotDifficulty> forcedDifficulty) {
  const auto& settings = MatchmakingSettings::Instance();
  // An empty or inverted range gives its low end.
  const int seconds = engine::Engine::Get().GetRandom().Range(settings.forceBotMinDelay, settings.forceBotMaxDelay);
  // At most one delayed start is pending; a new one replaces the former before its time is up.
  StopPendingOfflineStart();
  pendingOfflineStart_ = engine::Engine::Get().Routines().Start(
      this, DelayedOfflineStart(playerDeck, stage, std::move(onMatchStarted), forcedDifficulty, static_cast<float>(seconds)));
}

// Takes the deck and stage by value, because the caller's references may be gone when the wait
// ends.
engine::Routine MatchManager::DelayedOfflineStart(DeckInfo playerDeck, Stage stage, MatchStarted onMatchStarted,
                                                  std::optional<sim::EBotDifficulty> forcedDifficulty, float seconds) {
  engine::WaitForSeconds wait(seconds);
  co_await &wait;
  // Forgotten first: the callback may cancel or start another request.
  pendingOfflineStart_ = {};
  // The null match tells the caller that play begins without a network match.
  Invoke(onMatchStarted, nullptr);
  StartMatchOffline(playerDeck, stage, forcedDifficulty);
}

// Does nothing when no start is pending. That matters while DelayedOfflineStart calls its
// callback: the handle is already empty, so a cancel from there does not stop the routine that is
// running.
void MatchManager::StopPendingOfflineStart() {
  if (pendingOfflineStart_) engine::RoutineScheduler::Stop(pendingOfflineStart_);
  pendingOfflineStart_ = {};
}

// Plays the first tutorial stage not yet completed, at Normal difficulty. Without a deck it uses
// the default one. The callback is passed on only with the delay; the immediate start does not
// call it.
void MatchManager::StartTutorialMatch(const DeckInfo* playerDeck, bool allowDelay, MatchStarted onMatchStarted) {
  const DeckInfo deck = playerDeck != nullptr ? *playerDeck : GetDefaultPlayerDeck();
  const StagesManager* stages = StagesOf(provider_);
  const std::vector<const Stage*> maps = stages != nullptr ? stages->GetCurrentArenaMaps() : std::vector<const Stage*>{};
  // Also covers a missing stages manager, which gives an empty list, and keeps maps.size() - 1
  // below from wrapping.
  if (maps.empty()) return NoStage("tutorial");
  const std::int32_t completed = stages->GetTutorialStageCompleted();
  // The count of completed stages is the index of the next one: with five maps, 2 completed gives
  // index 2, the third map. A count of 7 stays on the last, index 4, and a negative one gives the
  // first.
  const std::size_t index = completed < 0 ? 0 : std::min(static_cast<std::size_t>(completed), maps.size() - 1);
  const Stage* stage = maps[index];
  if (stage == nullptr) return NoStage("tutorial");
  if (allowDelay) {
    StartMatchOfflineWithDelay(deck, *stage, std::move(onMatchStarted), sim::EBotDifficulty::Normal);
  } else {
    StartMatchOffline(deck, *stage, sim::EBotDifficulty::Normal);
  }
}

// Starts an event match through matchmaking and prepares its bot beforehand, unless the event has
// no arena. The settings are stored in GameplayInfo, where the started and timed-out handlers look
// up the stage, the event type and OnlyPvP.
void MatchManager::StartMatchEventOnline(GameMatchSetting setting) {
  StagesManager* stages = StagesOf(provider_);
  auto parameters = CreateStartParameters(setting.stage != nullptr ? setting.stage->map : lockstep::AssetId::None);
  parameters.RuntimeConfig->CreepLevel = static_cast<std::uint8_t>(setting.creepLevel);
  parameters.RuntimeConfig->InGameEventType = static_cast<std::uint8_t>(setting.eventType);

  const auto* network = ServiceOf<Services::Network>(provider_);
  auto info = std::make_shared<GameplayInfo>();
  info->PlayerName = GetPlayerName();
  info->ClientID = network != nullptr ? network->UserID() : std::string();
  info->StartParams = parameters;
  // Only a marker that a fixed stage was asked for, until the room's stage replaces it.
  info->SceneName = setting.stage != nullptr ? setting.stage->sceneName : std::string();
  info->PlayerDeck = setting.playerDeck;
  info->CurrentArenaIndex = -1;
  info->IsDebugMatch = setting.IsDebug;
  info->GameMatchSetting = setting;
  GameplayInfo::Current() = info;

  const auto& settings = MatchmakingSettings::Instance();
  auto request = GetRoomPropertiesForEventMatch(setting, GetUserId(), parameters, settings.botTimeout, settings);

  const Arena* eventArena = stages != nullptr ? stages->GetArenaByEvent(setting.eventType) : nullptr;
  if (eventArena != nullptr) {
    // StartMatchEventOffline does not configure a bot itself; it relies on what is written into
    // the info here.
    StagesManagerBotUtils::ConfigureBotForEvent(*info, *eventArena, stages->GetAssetRefGameplaySettings(), setting);
    // The info's StartParams share this configuration, so the terrain reaches them although they
    // were copied earlier.
    parameters.RuntimeConfig->TerrainSettings = eventArena->terrain;
  } else {
    backend::AnalyticsBridge::LogError("MatchManager: no arena for the event's bot");
  }

  std::function<void(Services::Match&)> timedOut;
  // Left empty for an event between players only, so a time-out does not lead to a bot match.
  if (!setting.OnlyPvP) timedOut = [this](Services::Match& m) { OnMatchEventTimedOut(m); };
  RunRequest(std::move(request), [this](Services::Match& m) { OnMatchEventConnected(m); },
             [this](Services::Match& m) { OnMatchEventStarted(m); }, std::move(timedOut));
  onMatchStarted_ = std::move(setting.onMatchStarted);
  onMatchTimeout_ = std::move(setting.onMatchTimeout);
  // CancelMatch reports through this one, whereas the other two are dropped there without a call.
  onMatchCanceled_ = std::move(setting.onMatchCancel);
}

// Turns the current event request into a bot match. Unlike the ranked variant it keeps the
// existing GameplayInfo, with its deck, prepared bot and event settings, and replaces only the
// scene, the match id and the start parameters.
void MatchManager::StartMatchEventOffline(const Stage& stage) {
  auto info = GameplayInfo::Current();
  if (info == nullptr) return NoStage("event offline");
  StagesManager* stages = StagesOf(provider_);
  const auto& setting = info->GameMatchSetting;
  info->SceneName = stage.sceneName;
  info->MatchId = backend::AnalyticsUtils::GenerateId();
  // A new configuration, so the creep level, event type and terrain of the online attempt have to
  // be written again below.
  info->StartParams = CreateStartParameters(stage.map);
  auto& config = *info->StartParams.RuntimeConfig;
  config.PlayVersusBot = true;
  config.BotDifficulty = static_cast<std::uint8_t>(info->BotDifficulty);
  config.CreepLevel = static_cast<std::uint8_t>(setting.creepLevel);
  config.InGameEventType = static_cast<std::uint8_t>(setting.eventType);
  const Arena* eventArena = stages != nullptr ? stages->GetArenaByEvent(setting.eventType) : nullptr;
  if (eventArena != nullptr) config.TerrainSettings = eventArena->terrain;
  info->StartParams.Mode = lockstep::GameMode::Local;
  StartGame();
}

// Starts a bot match at once with a given stage, both decks and a difficulty. It passes no arena
// record to the bot set-up and stores no arena index.
void MatchManager::StartDebugMatchOffline(const Stage& stage, const DeckInfo& playerDeck, const DeckInfo& botDeck,
                                          sim::EBotDifficulty difficulty) {
  StagesManager* stages = StagesOf(provider_);
  auto info = std::make_shared<GameplayInfo>();
  info->PlayerName = GetPlayerName();
  info->SceneName = stage.sceneName;
  info->PlayerDeck = playerDeck;
  info->BotDeck = botDeck;
  info->MatchId = backend::AnalyticsUtils::GenerateId();
  info->IsDebugMatch = true;
  info->CurrentArenaIndex = -1;
  GameplayInfo::Current() = info;

  const sim::AssetRefGameplaySettings gameplaySettings = stages != nullptr ? stages->GetAssetRefGameplaySettings() : sim::AssetRefGameplaySettings{};
  StagesManagerBotUtils::ConfigureBot(*info, stage, gameplaySettings, nullptr, difficulty);
  // Assigned again after ConfigureBot, which can write to the info, so that the caller's deck is
  // the one played.
  info->BotDeck = botDeck;

  info->StartParams = CreateStartParameters(stage.map);
  auto& config = *info->StartParams.RuntimeConfig;
  config.PlayVersusBot = true;
  config.BotDifficulty = static_cast<std::uint8_t>(info->BotDifficulty);
  info->StartParams.Mode = lockstep::GameMode::Local;
  StartGame();
}

void MatchManager::StartDebugMatchOnline(const Stage* stage, const DeckInfo& playerDeck, MatchStarted onMatchStarted,
                                         std::shared_ptr<MapAssetList> debugStages, const std::string& region) {
  StagesManager* stages = StagesOf(provider_);
  // Replaces the former list even when null is passed, so maps of an earlier debug match do not
  // linger.
  if (stages != nullptr) stages->DebugAllMaps = std::move(debugStages);
  auto parameters = CreateStartParameters(stage != nullptr ? stage->map : lockstep::AssetId::None);

  const auto* network = ServiceOf<Services::Network>(provider_);
  auto info = std::make_shared<GameplayInfo>();
  info->PlayerName = GetPlayerName();
  info->ClientID = network != nullptr ? network->UserID() : std::string();
  info->StartParams = parameters;
  info->SceneName = stage != nullptr ? stage->sceneName : std::string();
  info->PlayerDeck = playerDeck;
  info->IsDebugMatch = true;
  info->CurrentArenaIndex = -1;
  GameplayInfo::Current() = info;

  auto request = CreateMatchRequest(parameters.RuntimeConfig, 0);
  request->Region = region;
  // The stage's id is both set on the room and expected of it, so clients asking for the same
  // stage can meet. Without a stage neither is set, and the request does not ask for a particular
  // map.
  if (stage != nullptr) {
    const realtime::Value map(static_cast<std::int64_t>(stage->map.Value));
    request->RoomProperties[MatchmakingConstants::PROP_STAGE] = map;
    request->ExpectedRoomProperties[MatchmakingConstants::PROP_STAGE] = map;
    request->RoomPropertiesForLobby.emplace_back(MatchmakingConstants::PROP_STAGE);
  }
  // No time-out handler is given, so this request does not turn into a bot match.
  RunRequest(std::move(request), [this](Services::Match& m) { OnDebugMatchConnected(m); },
             [this](Services::Match& m) { OnDebugMatchStarted(m); }, nullptr);
  onMatchStarted_ = std::move(onMatchStarted);
}

// Drops the callbacks without calling them, the cancel callback included.
void MatchManager::ClearCallbacks() {
  onMatchStarted_ = nullptr;
  onMatchTimeout_ = nullptr;
  onMatchCanceled_ = nullptr;
}

// Ends whatever start is under way: a request, a delayed bot match or both. Only the cancel
// callback is told. It is harmless with nothing running, which Initialize relies on.
void MatchManager::CancelMatch() {
  onMatchStarted_ = nullptr;
  onMatchTimeout_ = nullptr;
  // Moved out and cleared before the call, so a callback that cancels again finds nothing left to
  // invoke.
  auto canceled = std::move(onMatchCanceled_);
  onMatchCanceled_ = nullptr;
  Invoke(canceled);
  StopPendingOfflineStart();
  if (auto* matchmaking = MatchmakingOf(provider_)) matchmaking->Leave();
}

// Hands the stage's scene name to the current scene and finishes it. GameplayInfo must hold the
// final scene name by now; without an info the name is empty.
void MatchManager::StartGame() {
  Scene* scene = CurrentScene();
  if (scene == nullptr) {
    engine::Logger::LogError("MatchManager: no current scene to leave for the stage");
    return;
  }
  const auto& info = GameplayInfo::Current();
  scene->SetNextStage(info != nullptr ? info->SceneName : std::string());
  scene->FinishScene();
}

void MatchManager::QuitToStartScene() {
  // Done first so that CancelMatch finds no cancel callback: leaving for the start scene is not
  // reported as a cancelled match.
  ClearCallbacks();
  CancelMatch();
  if (Scene* scene = CurrentScene()) {
    scene->SetNextStage(StartSceneName);
    scene->FinishScene();
  }
}

// Changes the scene only; callbacks, a pending start and a running request are left as they are.
void MatchManager::QuitToMainScene() {
  if (Scene* scene = CurrentScene()) {
    scene->SetNextStage(MainSceneName);
    scene->FinishScene();
  }
}

// True from the moment the start scene is named as the current scene's next stage; false when
// there is no scene.
bool MatchManager::QuittingToStartScene() const {
  const Scene* scene = CurrentScene();
  return scene != nullptr && scene->NextStage() == StartSceneName;
}

}  // namespace client
