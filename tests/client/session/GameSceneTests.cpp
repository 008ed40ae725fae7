#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/Analytics.h"
#include "client/backend/ShellHooks.h"
#include "client/cards/SimulationAssets.h"
#include "client/match/ClientEvents.h"
#include "client/match/Entities.h"
#include "client/match/InMatchComponents.h"
#include "client/session/GameScene.h"
#include "client/session/GameplayInfo.h"
#include "client/session/LocalMatchRunner.h"
#include "client/session/MatchGame.h"
#include "client/session/MatchManager.h"
#include "client/session/MatchmakingConstants.h"
#include "client/session/GameUI.h"
#include "tests/support/AppPrefabs.h"
#include "client/shell/ShellComponents.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineScene.h"
#include "platform/engine/Logger.h"
#include "platform/lockstep/EventDispatcher.h"
#include "platform/lockstep/Session.h"
#include "platform/realtime/SessionTransport.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"
#include "tests/client/session/SessionFixture.h"
#include "tests/client/session/StagesFixture.h"
#include "tests/tools/battle/SampleMatch.h"

namespace session_tests {
namespace {

namespace fs = std::filesystem;
using client::GameScene;
using Keys = client::MatchmakingConstants;

// The relay's answer to a session join.
class JoinListener final : public realtime::ClientListener {
 public:
  std::optional<std::int32_t> slot;
  std::optional<realtime::Bytes> config;
  void OnSessionJoined(std::int32_t joinedSlot, const realtime::Bytes& matchConfig) override {
    slot = joinedSlot;
    config = matchConfig;
  }
};

// The opponent's side of a room match, played without a stage scene: its own lock-step session
// over its client's session channel, which sends its player data and ready command first.
struct OpponentSession {
  OpponentSession(const sim::RuntimeConfig& config, realtime::Client& client, std::int32_t slot, const lockstep::SessionConfig& settings)
      : Game(config, settings.UpdateRate, battle::testing::Content(), Events),
        Transport(client),
        Session(lockstep::Session<client::MatchGame>::Peer(Game, settings, slot, Transport)),
        Slot(slot) {
    sim::RuntimePlayer player;
    player.PlayerName = sim::Utf8String24::FromString("Opponent");
    Session.SetPlayerData(slot, client::PlayerDataBytes(player));
    Session.SendCommand(slot, client::CommandBytes(sim::PlayerReadyCommand{}));
  }
  void Step() {
    Session.Step();
    Game.Dispatch(Session);
  }
  lockstep::EventDispatcher Events;
  client::MatchGame Game;
  realtime::SessionTransport Transport;
  lockstep::Session<client::MatchGame> Session;
  std::int32_t Slot;
};

lockstep::SessionConfig TestSessionConfig() {
  lockstep::SessionConfig settings;
  settings.UpdateRate = 60;
  settings.PlayerCount = 2;
  settings.MaxPredictionTicks = 24;
  return settings;
}

// A stage scene document and the HUD, loaded as the application loads them, over the in-process
// room server of the session fixture. "home" is the application whose stage scene runs; the
// opponent of a room match is a second peer. The session runners are updated after every frame's
// routines, as the application's frame does.
class GameSceneTest : public SessionTest {
 protected:
  GameSceneTest() {
    client::RegisterShellComponents();
    client::RegisterUiComponents();
    client::RegisterInMatchComponents();
    client::RegisterGameSceneComponents();
    client::RegisterLocalMatchComponents();
    prefabs = std::make_unique<testsupport::AppPrefabs>(BATTLE_CONTENT_DIR, testsupport::AppPrefabs::HudScene());
    const fs::path scenes = fs::path(BATTLE_CONTENT_DIR) / "scenes/app";
    engine::RegisterSceneDocument(engine.Scenes(), "sample", engine::ReadJsonFile(scenes / "stages/sample.scene"));
    engine::RegisterSceneDocument(engine.Scenes(), "GameScene", engine::ReadJsonFile(scenes / "GameScene.scene"));
    client::AnalyticsBridge::Install(&reports);
    client::SimulationAssets::Set(&battle::testing::Content());
    // After the frame's routines: the probe first, then the runners.
    probeStep = engine.AddFrameStep([this] {
      if (probe) probe();
    });
    runnerStep = engine.AddFrameStep([this] { lockstep::SessionRunnerBase::UpdateAll(engine.GetTime().DeltaTime()); });
    auto& hooks = backend::ShellHooks::Get();
    hooks.services = [this]() -> client::IServiceProvider* { return home != nullptr ? &home->registry : nullptr; };
    hooks.currentScene = [this]() -> client::Scene* { return scene; };
    hooks.showMessage = [this](const std::string& title, const std::string& description, const std::string& button, bool tapOutside,
                               bool) {
      messages.push_back(title + "/" + description + "/" + button + (tapOutside ? "/tap-outside" : ""));
      boxes.emplace_back();
      return boxes.back();
    };
    engine::Logger::BeginCapture();
  }
  ~GameSceneTest() override {
    engine::Logger::EndCapture();
    lockstep::SessionRunnerBase::ShutdownAll();
    lockstep::SessionRunnerBase::DestroyShutDown();
    if (scene != nullptr) engine.Destroy(scene->Owner());
    engine.RemoveFrameStep(runnerStep);
    engine.RemoveFrameStep(probeStep);
    if (opponentStep != 0) engine.RemoveFrameStep(opponentStep);
    client::GameplayInfo::Current().reset();
    backend::ShellHooks::Get() = {};
    client::AnalyticsBridge::Install(nullptr);
    client::SimulationAssets::Set(nullptr);
  }

  // The application: a peer whose registry also holds a match manager (made before it connects,
  // since its initialisation leaves matchmaking).
  // A peer whose services survive the stage scene's single load, as the application's do.
  Peer& Application(const std::string& userID) {
    Peer& peer = AddPeer(userID);
    engine.DontDestroyOnLoad(peer.network->Owner());
    return peer;
  }
  Peer& Home(const std::string& suffix = "") {
    home = &Application("user-home" + suffix);
    auto* matches = home->network->Owner()->AddComponent<client::MatchManager>();
    home->registry.services.push_back(matches);
    matches->Initialize(home->registry);
    return *home;
  }

  // Both peers in one started room of the relay, with the sample stage's configuration.
  void Meet(Peer& a, Peer& b) {
    config = battle::testing::Sample().Config;
    for (Peer* peer : {&a, &b}) {
      Connect(*peer);
      ASSERT_TRUE(Settle([&] { return peer->network->IsConnectedToMasterServer(); }));
      auto request = std::make_shared<Services::MatchRequest>();
      request->Type = Services::EMatchRequestType::JoinOrCreateRandom;
      request->ExpectedPlayers = 2;
      request->Plugin = "LockstepRelay";
      request->TypedLobby = {"BattleLobby", realtime::LobbyType::SqlLobby};
      request->Config->RuntimeConfig = std::make_shared<sim::RuntimeConfig>(config);
      auto match = peer->matchmaking->Run(request);
      ASSERT_TRUE(Settle([&] { return match->IsInRoom(); })) << peer->userID;
    }
    ASSERT_TRUE(Settle([&] { return Match(a).HasStarted && Match(b).HasStarted; }));
  }
  static Services::Match& Match(Peer& peer) { return *peer.matchmaking->CurrentMatch(); }

  // The home application and its opponent in one started room, the match described for home.
  Peer& RoomMatch(const std::string& suffix = "") {
    Peer& self = Home(suffix);
    Peer& opponent = Application("user-opponent" + suffix);
    Meet(self, opponent);
    Describe(true, false);
    return opponent;
  }
  // A room match both sides started: the ready keys exchanged, the home scene Active.
  Peer& PlayingRoomMatch(const std::string& suffix = "") {
    Peer& opponent = RoomMatch(suffix);
    SetReady(opponent);
    LoadAndActivate();
    PlayOpponentUntilActive(opponent);
    return opponent;
  }

  // The opponent's ready key set in the room, and seen by the home client.
  void SetReady(Peer& peer) {
    const char* key = Match(peer).IsLeader() ? Keys::MASTER_USER_READY : Keys::NON_MASTER_USER_READY;
    ASSERT_TRUE(peer.network->Client()->SetRoomProperties({{key, true}}));
    ASSERT_TRUE(Settle([&] {
      const auto* room = Match(*home).Room();
      return room != nullptr && realtime::Has(room->CustomProperties, key);
    }));
  }

  // The match manager's description of the match about to be played.
  std::shared_ptr<client::GameplayInfo> Describe(bool online, bool versusBot) {
    auto info = std::make_shared<client::GameplayInfo>();
    if (!online) config = battle::testing::Sample().Config;
    config.PlayVersusBot = versusBot;
    info->StartParams.RuntimeConfig = std::make_shared<sim::RuntimeConfig>(config);
    info->StartParams.SessionConfig = TestSessionConfig();
    info->StartParams.Mode = online ? lockstep::GameMode::Multiplayer : lockstep::GameMode::Local;
    info->StartParams.PlayerCount = 2;
    info->StartParams.LocalPlayerCount = online ? 1 : 2;
    info->PlayerName = "Home";
    info->BotName = "Bot";
    info->CurrentArenaIndex = 0;
    info->SceneName = "sample";
    client::GameplayInfo::Current() = info;
    return info;
  }

  // The stage scene and the HUD loaded, the root initialised and activated.
  void LoadAndActivate() {
    auto stage = engine.Scenes().LoadSceneAsync("sample", engine::LoadSceneMode::Single);
    ASSERT_TRUE(Settle([&] { return stage->IsDone(); }));
    engine.Scenes().SetActiveScene(stage->Scene());
    auto hud = engine.Scenes().LoadSceneAsync("GameScene", engine::LoadSceneMode::Additive);
    ASSERT_TRUE(Settle([&] { return hud->IsDone(); }));
    scene = stage->Scene()->Root(0)->GetComponent<GameScene>();
    ASSERT_NE(scene, nullptr);
    engine.Routines().Start(scene, scene->Initialize());
    ASSERT_TRUE(Settle([&] { return scene->State() == client::Scene::EState::Initialized; }));
    scene->Activate();
  }

  // One row of a table done: the runners, the scene and the peers gone, for the next row.
  void EndCase() {
    lockstep::SessionRunnerBase::ShutdownAll();
    lockstep::SessionRunnerBase::DestroyShutDown();
    if (scene != nullptr) engine.Destroy(scene->Owner());
    scene = nullptr;
    if (opponentStep != 0) engine.RemoveFrameStep(opponentStep);
    opponentStep = 0;
    other.reset();
    joined = JoinListener{};
    for (auto& peer : peers) {
      peer->matchmaking->Deinitialize();
      peer->network->Deinitialize();
    }
    Frame(0);
    peers.clear();
    home = nullptr;
    messages.clear();
    boxes.clear();
    reports.errors.clear();
    engine::Logger::EndCapture();
    engine::Logger::BeginCapture();
  }

  // The opponent joins the relay's session and plays its side until the home scene is Active.
  void PlayOpponentUntilActive(Peer& opponent) {
    opponent.network->Client()->AddCallbackTarget(&joined);
    ASSERT_TRUE(opponent.network->Client()->JoinSession());
    ASSERT_TRUE(Settle([&] { return joined.slot.has_value(); }));
    opponent.network->Client()->RemoveCallbackTarget(&joined);
    other = std::make_unique<OpponentSession>(*Match(opponent).Config->RuntimeConfig, *opponent.network->Client(), *joined.slot,
                                              TestSessionConfig());
    opponentStep = engine.AddFrameStep([this] { other->Step(); });
    ASSERT_TRUE(Settle([&] {
      Frame(1.0 / 60);
      return scene->Active();
    }));
  }

  // Frames of 1/60 s until done, for at most `seconds` of engine time.
  bool Play(const std::function<bool()>& done, double seconds = 10) {
    for (double played = 0; played < seconds; played += 1.0 / 60) {
      if (done()) return true;
      Frame(1.0 / 60);
    }
    return done();
  }

  // Manual time in steps of 0.05 s, each followed by the sockets' answers, until done, for at most
  // `seconds`.
  bool AdvanceUntil(const std::function<bool()>& done, double seconds) {
    for (double played = 0; played < seconds; played += 0.05) {
      if (done()) return true;
      Advance(0.05);
    }
    return done();
  }

  [[nodiscard]] int Count(const std::string& report) const {
    return static_cast<int>(std::count(reports.errors.begin(), reports.errors.end(), report));
  }

  [[nodiscard]] static sim::Frame* Predicted() { return GameScene::Frame(); }
  [[nodiscard]] static int WarningCount(const std::string& text) {
    int count = 0;
    for (const auto& entry : engine::Logger::Captured()) count += entry.type == engine::LogType::Warning && entry.message == text ? 1 : 0;
    return count;
  }
  [[nodiscard]] static sim::EGameplayState State() {
    sim::Frame* frame = Predicted();
    const auto* gameplay = frame != nullptr ? frame->Entities().TryGetSingleton<sim::Gameplay>() : nullptr;
    return gameplay != nullptr ? gameplay->State : sim::EGameplayState::Deactivate;
  }
  [[nodiscard]] static std::string PlayerName(std::int32_t player) { return Predicted()->GetPlayerData(player).PlayerName.ToString(); }

  // The HUD scene's prefab instances.
  std::unique_ptr<testsupport::AppPrefabs> prefabs;
  stagestest::ErrorLines reports;
  sim::RuntimeConfig config;
  Peer* home = nullptr;
  GameScene* scene = nullptr;
  std::vector<std::string> messages;
  std::vector<web::Future<bool>> boxes;
  int runnerStep = 0;
  int probeStep = 0;
  // Run after each frame's routines, before the runners' update.
  std::function<void()> probe;
  JoinListener joined;
  std::unique_ptr<OpponentSession> other;
  int opponentStep = 0;
};

// A match without a room: the scene's local runner plays it, this client sends both players' data
// and both ready commands, and the scene turns Active right after them, without waiting for the
// simulation to leave WaitingForPlayers.
struct OfflineCase {
  const char* name;
  bool versusBot;
  const char* secondName;  // the name in player 1's data; none: the bot draws its own
};
constexpr OfflineCase OfflineCases[] = {
    {"a bot match: the human's data for player 0, the bot's for player 1", true, nullptr},
    {"two players on one device: the human's data for both, whose two ready commands start the match", false, "Home"},
};

TEST_F(GameSceneTest, AnOfflineStartSendsEveryLocalPlayersDataAndReadyCommandAndActivatesWithoutTheGameplayWait) {
  for (const auto& c : OfflineCases) {
    SCOPED_TRACE(c.name);
    Home(std::to_string(&c - OfflineCases));
    Describe(false, c.versusBot);
    LoadAndActivate();
    auto* runner = engine.FindObjectOfType<client::LocalMatchRunner>(true);
    ASSERT_NE(runner, nullptr);
    EXPECT_TRUE(runner->Enabled()) << "the root switched the scene's local runner on";

    // The state when the scene turned Active, read before the runner's next update: the scene
    // may activate among the frame's routines or at its end.
    std::optional<sim::EGameplayState> atActivation;
    probe = [&] {
      if (scene->Active() && !atActivation) atActivation = State();
    };
    ASSERT_TRUE(Play([&] {
      probe();
      return scene->Active();
    }));
    probe = nullptr;
    Play([] { return false; }, 0.5);
    EXPECT_EQ(atActivation, sim::EGameplayState::WaitingForPlayers) << "Active before the ready commands reached the simulation";
    EXPECT_TRUE(scene->GameStarted());
    EXPECT_FALSE(GameScene::WaitingPlayersData());
    EXPECT_EQ(PlayerName(0), "Home");
    if (c.secondName != nullptr) {
      EXPECT_EQ(PlayerName(1), c.secondName);
    }
    EXPECT_NE(State(), sim::EGameplayState::WaitingForPlayers) << "both players are ready";
    EXPECT_EQ(reports.errors, std::vector<std::string>{}) << "no time-out, and the Gameplay singleton was there";
    EXPECT_TRUE(messages.empty());

    EndCase();
  }
}

// The ready keys: the opponent's flag seen on the first pass ends the synchronisation at once; one
// set later is seen on the pass after it, 0.5 s on. Either way the runner starts over the room,
// both players' data arrive and the scene activates once the simulation has left
// WaitingForPlayers, without any time-out.
struct SyncCase {
  const char* name;
  bool opponentReadyFirst;
  double runnerStartsAfter;
};
constexpr SyncCase SyncCases[] = {
    {"both flags at once: the first pass sees the opponent's", true, 0.0},
    {"the opponent's flag 0.2 s later: seen on the pass 0.5 s on", false, 0.5},
};

TEST_F(GameSceneTest, TheStartSynchronisationEndsOnThePassThatSeesTheOpponentsReadyKey) {
  for (const auto& c : SyncCases) {
    SCOPED_TRACE(c.name);
    Peer& opponent = RoomMatch(std::to_string(&c - SyncCases));
    Peer& self = *home;
    if (c.opponentReadyFirst) SetReady(opponent);

    const double start = engine.GetTime().TimeSinceStart();
    LoadAndActivate();
    if (!c.opponentReadyFirst) {
      Advance(0.2);
      SetReady(opponent);
    }
    ASSERT_TRUE(Settle([&] {
      Frame(0.05);
      return lockstep::SessionRunnerBase::Find(GameScene::RunnerId) != nullptr;
    }));
    EXPECT_NEAR(engine.GetTime().TimeSinceStart() - start, c.runnerStartsAfter, 0.11);
    EXPECT_TRUE(scene->StartSynchronized());
    const char* own = Match(self).IsLeader() ? Keys::MASTER_USER_READY : Keys::NON_MASTER_USER_READY;
    ASSERT_TRUE(Settle([&] { return realtime::Has(Match(opponent).Room()->CustomProperties, own); })) << "the home key reached the room";

    PlayOpponentUntilActive(opponent);
    EXPECT_FALSE(GameScene::WaitingPlayersData());
    EXPECT_EQ(PlayerName(1 - other->Slot), "Home");
    EXPECT_EQ(PlayerName(other->Slot), "Opponent");
    EXPECT_NE(State(), sim::EGameplayState::WaitingForPlayers);
    EXPECT_TRUE(scene->ReconnectionEnabled());
    EXPECT_FALSE(scene->OtherPlayerTimedOut());
    EXPECT_EQ(reports.errors, std::vector<std::string>{}) << "no time-out, and the Gameplay singleton was there";
    EXPECT_TRUE(messages.empty());

    EndCase();
  }
}

// The opponent leaves the room during the synchronisation: the time-out fires on the next pass,
// the runner starts all the same, the later waits give up at once (the room holds one player), and
// the waiting-player message follows the activation; its button hands the opponent's leave to the
// HUD.
TEST_F(GameSceneTest, AnOpponentLeavingDuringTheSynchronisationStillStartsTheRunnerAndEndsOnTheWaitingPlayerMessage) {
  Peer& opponent = RoomMatch();
  Peer& self = *home;
  LoadAndActivate();
  client::RegisterGameUIComponents();
  client::GameUI* ui = engine.CreateObject("GameUI")->AddComponent<client::GameUI>();
  EXPECT_FALSE(scene->Active());
  opponent.matchmaking->Leave();
  ASSERT_TRUE(Settle([&] { return Match(self).GetPlayerCount(true) == 1; }));
  EXPECT_EQ(Count("Opponent quit"), 0) << "not before the next pass";
  Advance(0.6);
  EXPECT_GE(Count("Opponent quit"), 1);
  EXPECT_TRUE(scene->OtherPlayerTimedOut());
  EXPECT_FALSE(scene->StartSynchronized());
  EXPECT_NE(lockstep::SessionRunnerBase::Find(GameScene::RunnerId), nullptr) << "the runner starts whatever the synchronisation gave";

  ASSERT_TRUE(Settle([&] {
    Frame(0.05);
    return !messages.empty();
  }));
  EXPECT_TRUE(scene->Active());
  EXPECT_TRUE(scene->GameStarted());
  EXPECT_EQ(messages, std::vector<std::string>{"ERROR_WAITING_PLAYER_TITLE/ERROR_WAITING_PLAYER_DESCRIPTION/BUTTON_EXIT"})
      << "one box, not closed by a tap outside";
  EXPECT_EQ(reports.errors, std::vector<std::string>(3, "Opponent quit"))
      << "the synchronisation, the players' data and the simulation's start each report";
  boxes.front().Set(true);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->OpponentName(), "") << "the button hands over the opponent's name to the HUD controller";
}

// The opponent stays in the room, ready and in the session, but its data never come: after 45 s the wait gives up
// with "Opponent quit" and the loading goes on; the flags were exchanged, so no message box.
TEST_F(GameSceneTest, PlayerDataMissingFor45SecondsTimeOutAndTheLoadingGoesOn) {
  Peer& opponent = RoomMatch();
  SetReady(opponent);
  LoadAndActivate();
  // It joins the relay's session, which starts it, and plays nothing.
  ASSERT_TRUE(opponent.network->Client()->JoinSession());
  ASSERT_TRUE(Settle([&] {
    Frame(0.05);
    return scene->GameStarted();
  }));
  ASSERT_NE(Predicted(), nullptr);
  EXPECT_TRUE(GameScene::WaitingPlayersData());
  Advance(44.0, 0.25);
  EXPECT_EQ(Count("Opponent quit"), 0) << "within 45 s";
  Advance(1.5, 0.25);
  EXPECT_EQ(Count("Opponent quit"), 1);
  EXPECT_TRUE(scene->OtherPlayerTimedOut());
  EXPECT_TRUE(scene->Active()) << "the time-out activates the scene";
  EXPECT_TRUE(GameScene::WaitingPlayersData());
  Advance(46.0, 0.25);
  EXPECT_EQ(Count("Opponent quit"), 2) << "then the simulation's start gives up too";
  EXPECT_TRUE(messages.empty()) << "the ready flags were exchanged";
}

// Disconnections of the realtime link during a room match, against the end of the match.
struct LinkCase {
  const char* name;
  bool endMatchFirst;
};
constexpr LinkCase LinkCases[] = {
    {"during the match: once reconnected, the match is abandoned to the start scene", false},
    {"after EventMatchEnded: not handled", true},
};

TEST_F(GameSceneTest, ALostLinkAbandonsTheMatchOnceReconnectedUnlessTheMatchHasEnded) {
  for (const auto& c : LinkCases) {
    SCOPED_TRACE(c.name);
    PlayingRoomMatch(std::to_string(&c - LinkCases));
    Peer& self = *home;
    ASSERT_TRUE(scene->ReconnectionEnabled());
    const std::size_t handlers = self.network->OnDisconnected.Count();
    if (c.endMatchFirst) {
      client::ClientEvents::Instance()->EventMatchEnded.Emit();
      EXPECT_TRUE(scene->MatchEndedDone());
      EXPECT_FALSE(scene->ReconnectionEnabled());
      EXPECT_EQ(self.network->OnDisconnected.Count(), handlers - 1);
      EXPECT_EQ(client::ClientEvents::Instance()->EventMatchEnded.HandlerCount(), 0u) << "it disconnects itself on the first call";
    }

    int disconnected = 0;
    self.network->OnDisconnected.Add([&] { ++disconnected; });
    self.network->Client()->Disconnect(realtime::DisconnectCause::DisconnectByClientLogic);
    ASSERT_TRUE(Settle([&] { return disconnected == 1; }));
    EXPECT_EQ(WarningCount("GameScene: DISCONNECTED"), c.endMatchFirst ? 0 : 1);
    EXPECT_EQ(Count("Network disconnected (in-game)"), c.endMatchFirst ? 0 : 1);
    int reconnected = 0;
    self.network->OnReconnected.Add([&] { ++reconnected; });
    ASSERT_TRUE(AdvanceUntil([&] { return reconnected > 0; }, 10.0));
    Drain();
    EXPECT_EQ(WarningCount("GameScene: RECONNECTED"), c.endMatchFirst ? 0 : 1);
    EXPECT_EQ(scene->Finished(), !c.endMatchFirst) << static_cast<int>(scene->State()) << " " << ::testing::PrintToString(reports.errors);
    EXPECT_EQ(scene->NextStage(), c.endMatchFirst ? "" : "StartScene") << "a match is never rejoined";

    EndCase();
  }
}

// EventMatchEnded followed by the deactivation: the clean-up runs once, and the deactivation shuts
// the runner down and leaves the room.
TEST_F(GameSceneTest, EventMatchEndedThenDeactivationCleansUpOnceShutsTheRunnerDownAndLeavesTheRoom) {
  PlayingRoomMatch();
  Peer& self = *home;
  const std::size_t handlers = self.network->OnDisconnected.Count();
  auto* events = client::ClientEvents::Instance();
  int heard = 0;
  auto listener = [&heard] { ++heard; };
  events->EventMatchEnded.Connect(client::Signal<>::Handler{nullptr, {}, listener});
  events->EventMatchEnded.Emit();
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(events->EventMatchEnded.HandlerCount(), 1u) << "only the scene's subscription went";
  EXPECT_EQ(self.network->OnDisconnected.Count(), handlers - 1);

  scene->Deactivate();
  EXPECT_TRUE(scene->Finished());
  EXPECT_EQ(events->EventMatchEnded.HandlerCount(), 1u);
  EXPECT_EQ(self.network->OnDisconnected.Count(), handlers - 1) << "nothing removed twice";
  EXPECT_EQ(lockstep::SessionRunnerBase::Default(), nullptr) << "every runner shut down";
  EXPECT_EQ(GameScene::Frame(), nullptr);
  EXPECT_EQ(self.matchmaking->CurrentMatch(), nullptr) << "the room was left";
  events->EventMatchEnded.Emit();
  EXPECT_EQ(heard, 2);
}

}  // namespace
}  // namespace session_tests
