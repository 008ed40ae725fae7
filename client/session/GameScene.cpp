/*
 * Drives a stage scene from activation to clean-up as a chain of routines. OnActivate picks the
 * online, offline or already running case; the first two end in EndOfActivation, which waits on
 * what the runner's callbacks and the predicted frame show. OnGameStarted supplies the player data
 * that those waits depend on, and sets _started. A wait that runs out goes through
 * OnWaitingPlayerTimeout and the start continues. MatchEnded, OnDeactivate and Release undo the
 * subscriptions, and because several paths reach them they tolerate being run again.
 */
#include "client/session/GameScene.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <utility>

#include "client/backend/Analytics.h"
#include "client/backend/ShellHooks.h"
#include "client/localization/Localization.h"
#include "client/match/ClientEvents.h"
#include "client/match/ContentPreloader.h"
#include "client/session/GameplayInfo.h"
#include "client/session/LocalMatchRunner.h"
#include "client/session/MatchGame.h"
#include "client/session/MatchLoadingView.h"
#include "client/session/MatchManager.h"
#include "client/session/Matchmaking.h"
#include "client/session/MatchmakingConstants.h"
#include "client/session/Network.h"
#include "client/session/StagesManager.h"
#include "client/session/GameUI.h"
#include "client/session/SessionServices.h"
#include "client/shell/IService.h"
#include "client/shell/ListPool.h"
#include "client/ui/LoadingScene.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineScene.h"
#include "platform/engine/Logger.h"
#include "platform/lockstep/SessionRunner.h"
#include "platform/realtime/RealtimeClient.h"
#include "platform/realtime/RoomSessionNetwork.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"

namespace client {

namespace {

double Now() { return engine::Engine::Get().GetTime().TimeSinceStart(); }

void AllowSlowConnectionMessage(bool allow) {
  if (const auto& hook = backend::ShellHooks::Get().allowSlowConnectionMessage) hook(allow);
}

void ShowText(const engine::Ref<LoadingView>& view, const char* key) {
  if (view) view->ShowText(Localization::GetLocalizedString(key));
}

// No info counts as not online, so callers may pass the current info unchecked.
bool IsOnline(const GameplayInfo* info) { return info != nullptr && info->StartParams.Mode != lockstep::GameMode::Local; }

// The longest prefix of the name that fits the record's name, cut between UTF-8 sequences.
sim::Utf8String24 NameOf(const std::string& name) {
  std::size_t size = std::min<std::size_t>(name.size(), sim::Utf8String24::MaxByteCount);
  // Only a name that is too long is cut, which also keeps name[size] inside the string. Bytes of
  // the form 10xxxxxx continue a character, so the cut moves back while it stands on one: if the
  // limit falls on the second byte of a three-byte character, size drops by one and the whole
  // character is left out.
  if (size < name.size()) {
    while (size > 0 && (static_cast<unsigned char>(name[size]) & 0xC0u) == 0x80u) --size;
  }
  return sim::Utf8String24::FromString(std::string_view(name).substr(0, size));
}

// One card of any kind is enough: a deck with a hero and empty lists still counts.
bool HasCards(const DeckInfo& deck) { return deck.Hero.Settings.IsValid() || !deck.Powers.empty() || !deck.Towers.empty(); }

sim::RuntimePlayer PlayerOf(const std::string& name, const DeckInfo& deck, std::int32_t arenaIndex) {
  sim::RuntimePlayer player;
  player.PlayerName = NameOf(name);
  player.CurrentArenaIndex = arenaIndex;
  // A deck without any card stands for no deck: no cards, no hero, booster level 0.
  if (HasCards(deck)) {
    player.Powers = deck.Powers;
    player.Towers = deck.Towers;
    player.Hero = deck.Hero;
    player.BoosterLevel = deck.BoosterLevel;
  }
  return player;
}

// Null without a room. The result belongs to the room's properties, so read it before the next
// wait and don't keep it.
const realtime::Value* RoomProperty(const Services::Match& match, const char* key) {
  const realtime::Room* room = match.Room();
  return room != nullptr ? realtime::Find(room->CustomProperties, key) : nullptr;
}

}  // namespace

GameScene::GameScene() = default;

// An engine torn down runs no destroy hooks: what this object subscribed elsewhere goes here too.
GameScene::~GameScene() { Release(); }

std::function<engine::Routine(std::string sceneName)>& GameScene::AssetsCheck() {
  static std::function<engine::Routine(std::string)> check;
  return check;
}

sim::Frame* GameScene::Frame() {
  lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default();
  lockstep::RunningSession* session = runner != nullptr ? runner->Session() : nullptr;
  return session != nullptr ? session->PredictedFrame<sim::Frame>() : nullptr;
}

// Having no frame counts as waiting, so the caller's loop goes on until its own time-out ends it.
bool GameScene::WaitingPlayersData() {
  sim::Frame* frame = Frame();
  if (frame == nullptr) return true;
  // A Player is set up from its player's data, once that has arrived.
  int withData = 0;
  frame->Entities().ForEach<sim::Player>([&](lockstep::EntityHandle, sim::Player& player) {
    if (player.Init) ++withData;
  });
  // Two is the full match: with one Player set up this is still true, with two it turns false.
  return withData < 2;
}

bool GameScene::FirstTickSimulated() {
  lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default();
  lockstep::RunningSession* session = runner != nullptr ? runner->Session() : nullptr;
  // A missing session answers true so that a wait for the first tick ends when the runner has
  // gone.
  return session == nullptr || session->PredictedTick() > 0;
}

bool GameScene::CheckWaitingPlayerTimeout(double startTime) const {
  auto* matchmaking = SessionService<Services::Matchmaking>();
  const auto& match = matchmaking != nullptr ? matchmaking->CurrentMatch() : nullptr;
  // An opponent who left ends the wait at once, without using up the time. With no match or no
  // room, as in an offline start, only the clock below decides.
  if (match != nullptr && match->Room() != nullptr && match->GetPlayerCount(true) < 2) return true;
  // The comparison is strict: a wait begun at 100.0 still holds at 145.0 and gives up just after
  // it.
  return Now() - startTime > WaitingPlayerTimeout;
}

void GameScene::OnWaitingPlayerTimeout() {
  // The qualified call goes straight to the base class. A plain OnActivate() would run this
  // class's own override and start the activation routines again.
  Scene::OnActivate();
  _otherPlayerTimeout = true;
  backend::AnalyticsBridge::LogError("Opponent quit");
}

void GameScene::CheckInitialization() {
  sim::Frame* frame = Frame();
  if (frame == nullptr || frame->Entities().TryGetSingleton<sim::Gameplay>() == nullptr) {
    backend::AnalyticsBridge::LogException("Gameplay singleton not found");
  }
}

void GameScene::CollectSceneComponents(engine::SceneObject&, std::vector<ISceneComponent*>& out) {
  auto& scenes = engine::Engine::Get().Scenes();
  // The list is borrowed from the pool and must go back through Return at the end; out is only
  // added to, so what the caller already had in it stays.
  auto found = Core::ListPool<ISceneComponent*>::Get(8);
  std::vector<engine::SceneObject*> roots;
  for (std::size_t i = 0; i < scenes.SceneCount(); ++i) {
    engine::EngineScene* scene = scenes.GetSceneAt(i);
    if (!scene->IsLoaded()) continue;
    scene->GetRootObjects(roots);
    for (engine::SceneObject* root : roots) {
      root->GetComponentsInChildren(*found, false);
      out.insert(out.end(), found->begin(), found->end());
      // Emptied after each root so that components already copied to out are not added again with
      // the next one.
      found->clear();
    }
  }
  Core::ListPool<ISceneComponent*>::Return(std::move(found));
}

void GameScene::OnInitialize() {
  // Subscribed under this object as key, for any runner's start. It has to be in place before
  // OnActivate leads to a runner, because OnGameStarted is what sends the player data and releases
  // EndOfActivation.
  lockstep::SessionRunnerBase::OnGameStarted(this, [this](lockstep::SessionRunnerBase& runner) { OnGameStarted(runner); });
}

void GameScene::OnDeinitialize() { lockstep::SessionRunnerBase::Unsubscribe(this); }

void GameScene::OnDestroy() {
  Release();
  Scene::OnDestroy();
}

// Reached from both OnDestroy and the destructor, so it may run twice on one object; the ids are
// zeroed and the other steps only remove what is still there.
void GameScene::Release() {
  lockstep::SessionRunnerBase::Unsubscribe(this);
  StopNetworkHandlers();
  if (events_) events_->EventMatchEnded.Disconnect(Signal<>::Bind(this, &GameScene::MatchEnded));
}

// Scene components are held back until a predicted frame exists, so their updates may count on
// one.
bool GameScene::CanUpdateComponents(const SceneContext& context) { return context.PredictedFrame<sim::Frame>() != nullptr; }

void GameScene::OnActivate() {
  // Cleared before the connection below, otherwise MatchEnded would return at its guard and skip
  // the clean-up of this activation.
  _matchEnded = false;
  events_ = ClientEvents::Instance();
  if (events_) {
    events_->EventMatchEnded.Connect(Signal<>::Bind(this, &GameScene::MatchEnded));
    if (events_->EventGameSceneInitialized.HandlerCount() > 0) events_->EventGameSceneInitialized.Emit();
  }
  AllowSlowConnectionMessage(true);
  const auto& info = GameplayInfo::Current();
  auto& routines = engine::Engine::Get().Routines();
  if (IsOnline(info.get())) {
    activation_ = routines.Start(this, OnlineStartRoutine());
  } else if (lockstep::SessionRunnerBase::Default() != nullptr && info == nullptr) {
    // A runner is already going and no match was described, so there is nothing to start or wait
    // for and the scene turns Active directly.
    Scene::OnActivate();
  } else {
    // Taken for a local match, and also when there is neither info nor a runner: the scene's own
    // LocalMatchRunner is then expected to provide one.
    activation_ = routines.Start(this, OfflineStartRoutine());
  }
}

engine::Routine GameScene::OnlineStartRoutine() {
  auto* matchmaking = SessionService<Services::Matchmaking>();
  // Held by value, so the match stays alive across the waits even if matchmaking drops it
  // meanwhile.
  const std::shared_ptr<Services::Match> match = matchmaking != nullptr ? matchmaking->CurrentMatch() : nullptr;
  if (match == nullptr) {
    OnWaitingPlayerTimeout();
    co_return;
  }
  // No time-out of its own: the room's start check has one.
  while (!match->HasStarted) co_await engine::NextFrame{};

  auto* network = SessionService<Services::Network>();
  realtime::Client* client = network != nullptr ? network->Client() : nullptr;
  const std::shared_ptr<GameplayInfo> info = GameplayInfo::Current();
  if (info != nullptr) {
    // The channel holds while the network keeps this client: a lost link or a leave replaces or
    // drops it while the runner may still be stepping.
    sessionNetwork_ = client != nullptr ? network->MakeSessionChannel() : nullptr;
    // StartParams gets a bare pointer while sessionNetwork_ keeps ownership. OnDeactivate takes it
    // back out, after the runners are shut down.
    info->StartParams.NetworkClient = sessionNetwork_.get();
    info->ClientID = network != nullptr ? network->UserID() : std::string();
  }

  // Returns on success and on time-out alike; the outcome is left in _startSync, and the runner is
  // started in both cases.
  co_await StartSynchronization(match);

  StartOnlineRunner();
  if (network != nullptr) {
    network_ = network;
    disconnectedHandler_ = network->OnDisconnected.Add([this] { OnNetworkDisconnected(); });
  }
  realtime::Client* linked = sessionNetwork_ != nullptr ? sessionNetwork_->LinkedClient() : nullptr;
  // Decided once, right after the runner's start: only a channel whose client is in the room at
  // that moment lets a later reconnection be acted on.
  _reconnectionEnabled = linked != nullptr && linked->InRoom();

  co_await EndOfActivation();

  // Only a failed key exchange shows the box. If the keys matched and a later wait timed out,
  // _startSync is true and the match goes on without it. It comes after EndOfActivation, which
  // fills the _opponentName used by the box's callback.
  if (!_startSync && _otherPlayerTimeout) ShowWaitingPlayerMessage();
}

void GameScene::StartOnlineRunner() {
  const std::shared_ptr<GameplayInfo> info = GameplayInfo::Current();
  if (info == nullptr) return;
  // An exception from the start is reported here and does not escape into the routine that called
  // this.
  try {
    MatchRunner::Start(info->StartParams, RunnerId, MatchGame::Factory(info->StartParams.SessionConfig.UpdateRate), info->ClientID);
  } catch (const std::exception& error) {
    backend::AnalyticsBridge::LogException(std::string("GameScene: the session runner did not start: ") + error.what());
  }
}

engine::Routine GameScene::StartSynchronization(std::shared_ptr<Services::Match> match) {
  _startSync = false;
  if (match == nullptr || match->Room() == nullptr) {
    OnWaitingPlayerTimeout();
    co_return;
  }
  // Each side writes its own key and watches the other's: the leader sets MASTER_USER_READY and
  // waits for NON_MASTER_USER_READY, the second player does the reverse. Both clients must agree
  // on who leads, or they would watch the key they set themselves.
  const bool master = match->IsLeader();
  const char* own = master ? MatchmakingConstants::MASTER_USER_READY : MatchmakingConstants::NON_MASTER_USER_READY;
  const char* opponent = master ? MatchmakingConstants::NON_MASTER_USER_READY : MatchmakingConstants::MASTER_USER_READY;
  auto* network = SessionService<Services::Network>();
  if (realtime::Client* client = network != nullptr ? network->Client() : nullptr) client->SetRoomProperties({{own, true}});
  const double start = Now();
  // One wait object serves all passes. At 0.5 s a pass, the 45 s limit allows about 90 looks at
  // the opponent's key.
  engine::WaitForSeconds pause(StartSyncInterval);
  for (;;) {
    // The room is tested again on each pass because it can go away during the pause, and the
    // time-out check alone would then wait for the clock.
    if (CheckWaitingPlayerTimeout(start) || match->Room() == nullptr) {
      OnWaitingPlayerTimeout();
      _startSync = false;
      co_return;
    }
    // The opponent's key comes from a peer: only a true boolean counts.
    const realtime::Value* ready = RoomProperty(*match, opponent);
    if (ready != nullptr && ready->IsBool() && ready->AsBool()) {
      _startSync = true;
      co_return;
    }
    co_await &pause;
  }
}

engine::Routine GameScene::OfflineStartRoutine() {
  // A runner that is already enabled is left alone.
  if (auto* runner = engine::Engine::Get().FindObjectOfType<LocalMatchRunner>(true); runner != nullptr && !runner->Enabled()) {
    runner->SetEnabled(true);
  }
  engine::WaitForEndOfFrame endOfFrame;
  // Gives the runner just enabled the rest of this frame before EndOfActivation begins to poll for
  // its game.
  co_await &endOfFrame;
  co_await EndOfActivation();
}

void GameScene::OnGameStarted(lockstep::SessionRunnerBase& runner) {
  const std::shared_ptr<GameplayInfo> info = GameplayInfo::Current();
  lockstep::RunningSession* session = runner.Session();
  if (info != nullptr && session != nullptr) {
    const sim::RuntimeConfig* config = info->StartParams.RuntimeConfig.get();
    // A negative index means the arena is not known yet. It is derived from the map once and
    // stored in the info, so both players' data carry the same value.
    if (info->CurrentArenaIndex < 0 && config != nullptr) {
      if (auto* stages = SessionService<StagesManager>()) info->CurrentArenaIndex = stages->GetArenaIndex(config->Map);
    }
    for (const std::int32_t player : session->LocalPlayers()) {
      // Player 0 is always the human. With local players 0 and 1 and PlayVersusBot set, 0 gets
      // PlayerName and PlayerDeck and 1 gets BotName and BotDeck; with the flag off both get the
      // human's data. Without a config, players other than 0 count as bots.
      const bool human = player == 0 || (config != nullptr && !config->PlayVersusBot);
      const sim::RuntimePlayer data = human ? PlayerOf(info->PlayerName, info->PlayerDeck, info->CurrentArenaIndex)
                                            : PlayerOf(info->BotName, info->BotDeck, info->CurrentArenaIndex);
      runner.SendPlayerData(player, PlayerDataBytes(data));
    }
  }
  // Set even when there was no info or session to send data for, since EndOfActivation waits on
  // this flag without a time limit.
  _started = true;
}

// The shared tail of the online and offline starts. The order matters: the frame must hold player
// data before the preload reads it, and the ready commands go out only after the preload, so that
// the simulation is not told to begin while content is still loading.
engine::Routine GameScene::EndOfActivation() {
  engine::Ref<LoadingView> view(LoadingScene::LoadingView());
  // The framework raises the game start before the session's first tick, and the simulation's
  // systems make the Gameplay singleton on that tick: the check waits for it (or for the runner to
  // be gone).
  while (!_started || !FirstTickSimulated()) co_await engine::NextFrame{};
  CheckInitialization();

  ShowText(view, "LOADING_WAITING_OPPONENT");
  double start = Now();
  // Giving up only leaves this loop; the preload and the ready commands still follow.
  while (WaitingPlayersData()) {
    if (CheckWaitingPlayerTimeout(start)) {
      OnWaitingPlayerTimeout();
      break;
    }
    co_await engine::NextFrame{};
  }

  ShowText(view, "LOADING");
  if (sim::Frame* frame = Frame()) {
    const std::shared_ptr<GameplayInfo> info = GameplayInfo::Current();
    // The labels are read from the frame before the preload's first wait.
    const sim::authoring::EngineAssetDatabase database(frame->Assets());
    co_await ContentPreloader::PreloadAssets(*frame, this, info != nullptr ? info->StartParams.RuntimeConfig.get() : nullptr,
                                             ContentPreloader::FromDatabase(database));
  }
  // Raised even when there was no frame and so nothing was preloaded, so listeners are not left
  // waiting.
  if (events_) events_->EventAssetsLoaded.Emit();

  ShowText(view, "LOADING_WAITING_OPPONENT");
  std::vector<std::int32_t> localPlayers;
  if (lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default(); runner != nullptr && runner->Session() != nullptr) {
    // The ids are copied out because the wait below can span many frames, and the runner is looked
    // up again before they are used.
    localPlayers = runner->Session()->LocalPlayers();
  }
  if (engine::Ref<MatchLoadingView> matchView(dynamic_cast<MatchLoadingView*>(view.Get())); matchView) {
    while (matchView && !matchView->GetMinTimeReached()) co_await engine::NextFrame{};
    // The view can be destroyed during the wait, so it is tested again before its name is read;
    // the name then stays as it was.
    if (matchView) _opponentName = matchView->opponentName;
  }
  if (lockstep::SessionRunnerBase* runner = lockstep::SessionRunnerBase::Default()) {
    // The command is the same for all local players, so it is turned into bytes once.
    const std::vector<std::uint8_t> ready = CommandBytes(sim::PlayerReadyCommand{});
    for (const std::int32_t player : localPlayers) runner->SendCommand(player, ready);
  }

  // The clock starts afresh, giving this wait its own 45 s whatever the earlier ones used.
  start = Now();
  if (IsOnline(GameplayInfo::Current().get())) {
    for (bool first = true;; first = false) {
      // The first pass skips the time-out check, so the state is read at least once: if the
      // simulation has already left WaitingForPlayers, the loop ends without the opponent being
      // reported as gone, even when the room is down to one player.
      if (!first && CheckWaitingPlayerTimeout(start)) {
        OnWaitingPlayerTimeout();
        break;
      }
      sim::Frame* frame = Frame();
      const sim::Gameplay* gameplay = frame != nullptr ? frame->Entities().TryGetSingleton<sim::Gameplay>() : nullptr;
      // Without a Gameplay there is no state to wait for (CheckInitialization reported it).
      if (gameplay == nullptr || gameplay->State != sim::EGameplayState::WaitingForPlayers) break;
      co_await engine::NextFrame{};
    }
  }

  // The base activation, held back until now so that the scene's components do not become active
  // before the content and the players are ready.
  Scene::OnActivate();
  AllowSlowConnectionMessage(false);
  if (const auto& check = AssetsCheck()) co_await check("GameScene");
}

void GameScene::ShowWaitingPlayerMessage() {
  const auto& show = backend::ShellHooks::Get().showMessage;
  if (!show) return;
  // The box can outlive the scene, so the callback holds this reference and tests it instead of
  // capturing the bare object.
  engine::Ref<GameScene> self(this);
  show("ERROR_WAITING_PLAYER_TITLE", "ERROR_WAITING_PLAYER_DESCRIPTION", "BUTTON_EXIT", false, true)
      .OnDone([self](const web::Future<bool>& closed) {
        // The box hides itself on its button; any other close leaves the match as it is.
        if (!self || closed.HasError() || !closed.Get()) return;
        if (GameUI* ui = GameUI::Instance()) ui->OnPlayerDisconnectOnPreBattle(self->_opponentName);
      });
}

void GameScene::OnDeactivate() {
  // Routines stop first, so none resumes against a runner that the next call shuts down. The
  // runners go before the room is left and before the channel pointer is withdrawn, as they may
  // use the channel up to their shutdown.
  engine::Engine::Get().Routines().StopAll(this);
  lockstep::SessionRunnerBase::ShutdownAll();
  if (auto* matchmaking = SessionService<Services::Matchmaking>()) matchmaking->Leave();
  MatchEnded();
  // The pointer is withdrawn only if it is still this scene's channel; an info that already
  // describes another match keeps its own.
  if (const auto& info = GameplayInfo::Current(); info != nullptr && sessionNetwork_ != nullptr &&
                                                  info->StartParams.NetworkClient == sessionNetwork_.get()) {
    info->StartParams.NetworkClient = nullptr;
  }
  Scene::OnDeactivate();
}

void GameScene::MatchEnded() {
  // Both the match-end event and OnDeactivate lead here, and the second arrival finds nothing left
  // to do.
  if (_matchEnded) return;
  _matchEnded = true;
  if (events_) events_->EventMatchEnded.Disconnect(Signal<>::Bind(this, &GameScene::MatchEnded));
  // From here a lost connection no longer touches the match, whether or not reconnection was on.
  if (network_ && disconnectedHandler_ != 0) network_->OnDisconnected.Remove(disconnectedHandler_);
  disconnectedHandler_ = 0;
  _reconnectionEnabled = false;
}

// Handles one loss only: it takes itself off OnDisconnected and, if reconnection was enabled,
// waits for a single OnReconnected instead. The session itself is not stopped here.
void GameScene::OnNetworkDisconnected() {
  engine::Logger::LogWarning("GameScene: DISCONNECTED");
  backend::AnalyticsBridge::LogError("Network disconnected (in-game)");
  if (network_) network_->OnDisconnected.Remove(disconnectedHandler_);
  disconnectedHandler_ = 0;
  AllowSlowConnectionMessage(true);
  // The callback holds this object bare, so the id must be kept until StopNetworkHandlers or the
  // callback itself removes it.
  if (_reconnectionEnabled && network_) reconnectedHandler_ = network_->OnReconnected.Add([this] { OnNetworkReconnected(); });
}

void GameScene::OnNetworkReconnected() {
  engine::Logger::LogWarning("GameScene: RECONNECTED");
  if (network_) network_->OnReconnected.Remove(reconnectedHandler_);
  reconnectedHandler_ = 0;
  AllowSlowConnectionMessage(false);
  // A match is never rejoined.
  if (auto* matches = SessionService<MatchManager>()) matches->QuitToStartScene();
}

// An id of 0 stands for no subscription. Zeroing both ids afterwards keeps a repeated call from
// removing a handler twice.
void GameScene::StopNetworkHandlers() {
  if (network_) {
    network_->OnDisconnected.Remove(disconnectedHandler_);
    network_->OnReconnected.Remove(reconnectedHandler_);
  }
  disconnectedHandler_ = 0;
  reconnectedHandler_ = 0;
}

void RegisterGameSceneComponents() {
  auto& registry = engine::ComponentRegistry::Global();
  // The scene's own entry stands for the whole set: once it is found, the UI components are not
  // registered again either.
  if (registry.Find("GameScene") != nullptr) return;
  registry.Register<GameScene>("GameScene");
  RegisterGameUIComponents();
}

}  // namespace client
