/*
 * Checks that checksum mismatches in a lock-step match lead to one message box and one logged
 * error per match, and that the box's button leads to the main scene. The fixture replaces the
 * application's shell hooks with recorders for box texts and button futures, and its analytics
 * with a list of errors. One test calls the handler directly on local runners; the other lets two
 * networked runners meet a checksum altered by the relay. Hooks, analytics and runners are
 * process-wide, so the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/analytics/AnalyticsBridge.h"
#include "client/backend/ShellHooks.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/DesyncHandler.h"
#include "client/session/Match.h"
#include "client/session/MatchGame.h"
#include "client/session/MatchManager.h"
#include "client/session/MatchRequest.h"
#include "client/shell/Scene.h"
#include "platform/lockstep/SessionRunner.h"
#include "platform/realtime/RoomSessionNetwork.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/client/session/SessionFixture.h"
#include "tests/client/session/StagesFixture.h"

namespace session_tests {
namespace {

using lockstep::SessionRunnerBase;
using sim::authoring::AssetIdOfName;

// Only receives the stage change: the tests read NextStage from it after a press, so it has
// nothing to set up or take down.
class MainMenuBound final : public client::Scene {
 protected:
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

// Keeps errors and drops plain log messages, so the tests can compare the whole error list
// exactly.
class AnalyticsErrors final : public client::EmptyAnalyticsService {
 public:
  std::vector<std::string> errors;
  void Log(const std::string&) override {}
  void LogError(const std::string& message) override { errors.push_back(message); }
};

sim::RuntimeConfig SampleConfig() {
  sim::RuntimeConfig config;
  config.Seed = 3;
  config.Map = AssetIdOfName("stages/sample/map");
  config.GameplaySettings.Id = AssetIdOfName("settings/gameplay");
  return config;
}

// The relay alters the checksum that slot 0 sends for tick 40: the client of slot 1 finds a
// mismatch. The shared message box is recorded; its button press is the test's.
class DesyncTest : public SessionTest {
 protected:
  static rooms::ServerOptions Altering() {
    rooms::ServerOptions options;
    options.Rooms.AlterChecksumTick = 40;
    options.Rooms.AlterChecksumSlot = 0;
    return options;
  }
  DesyncTest() : SessionTest(Altering()) {
    client::SimulationAssets::Set(&stagestest::GameContent());
    client::AnalyticsBridge::Install(analytics);
    matches = engine.CreateObject("Matches")->AddComponent<client::MatchManager>();
    menu.services = {matches};
    matches->Initialize(menu);
    scene = engine.CreateObject("Stage")->AddComponent<MainMenuBound>();
    auto& hooks = backend::ShellHooks::Get();
    hooks.services = [this]() -> client::IServiceProvider* { return &menu; };
    hooks.currentScene = [this]() -> client::Scene* { return scene; };
    hooks.showMessage = [this](const std::string& title, const std::string& description, const std::string& button, bool tapOutside,
                               bool) {
      boxes.push_back(title + " / " + description + " / " + button + (tapOutside ? " / closes outside" : ""));
      // Each box gets its own pending future at the same index as its text, so a test can press
      // the button of a chosen box later.
      presses.emplace_back();
      return presses.back();
    };
    // Comes last, once the services, scene and message box behind the hooks are in place.
    client::DesyncHandler::Initialize();
  }
  // Teardown goes from the users to what they use: runners first, then the handler, then the
  // hooks, which capture this fixture, and the installed analytics and content.
  ~DesyncTest() override {
    SessionRunnerBase::ShutdownAll();
    SessionRunnerBase::DestroyShutDown();
    client::DesyncHandler::Deinitialize();
    backend::ShellHooks::Get() = {};
    client::AnalyticsBridge::Install(nullptr);
    client::SimulationAssets::Set(nullptr);
  }

  // A local runner of the sample stage, for the handler's own cases.
  static client::MatchRunner& LocalRunner(const std::string& id) {
    client::MatchRunner::StartParameters parameters;
    parameters.Mode = lockstep::GameMode::Local;
    parameters.RuntimeConfig = std::make_shared<sim::RuntimeConfig>(SampleConfig());
    parameters.PlayerCount = parameters.LocalPlayerCount = 2;
    return client::MatchRunner::Start(parameters, id, client::MatchGame::Factory(60));
  }

  std::shared_ptr<AnalyticsErrors> analytics = std::make_shared<AnalyticsErrors>();
  PeerServices menu;
  client::MatchManager* matches = nullptr;
  MainMenuBound* scene = nullptr;
  std::vector<std::string> boxes;
  std::vector<web::Future<bool>> presses;
};

TEST_F(DesyncTest, OneBoxPerMatchLaterMismatchesOnlyLoggedAndNoneWithoutItsRunner) {
  client::MatchRunner& first = LocalRunner("first");
  client::MatchRunner& second = LocalRunner("second");
  auto& handler = client::DesyncHandler::Initialize();
  // Ticks 10, 11 and 12 mismatch in one match: the first opens the box and logs the error, the
  // other two add neither.
  for (std::int32_t tick = 10; tick < 13; ++tick) handler.OnChecksumError(first, tick, 1, 2);
  EXPECT_EQ(boxes, std::vector<std::string>{"ERROR_FRAMEDIFF_TITLE / ERROR_FRAMEDIFF_DESCRIPTION / ERROR_FRAMEDIFF_BUTTON"});
  EXPECT_EQ(analytics->errors, std::vector<std::string>{"Cheater detected"});
  handler.OnChecksumError(second, 10, 1, 2);
  EXPECT_EQ(boxes.size(), 2u) << "another match";

  // A runner that is gone: reported, nothing shown.
  client::MatchRunner& gone = LocalRunner("gone");
  // The runner is shut down but not yet destroyed, so the reference still holds while the handler
  // has to notice that the match is over.
  gone.Shutdown();
  handler.OnChecksumError(gone, 10, 1, 2);
  EXPECT_EQ(boxes.size(), 2u);
  // One error each for first, second and gone, while the boxes stay at two.
  EXPECT_EQ(analytics->errors.size(), 3u);

  // A later match's runner shows its own box.
  SessionRunnerBase::DestroyShutDown();
  client::MatchRunner& again = LocalRunner("again");
  again.StepSeconds(1.0 / 60);
  handler.OnChecksumError(again, 10, 1, 2);
  EXPECT_EQ(boxes.size(), 3u);

  // A tap outside cannot close it; its button leaves for the main scene.
  EXPECT_TRUE(scene->NextStage().empty());
  presses.front().Set(true);
  EXPECT_EQ(scene->NextStage(), "MainScene");
}

TEST_F(DesyncTest, TheRelaysAlteredChecksumShowsOneBoxOnTheClientThatGotIt) {
  Peer& a = AddPeer("user-a");
  Peer& b = AddPeer("user-b");
  std::array<Peer*, 2> players{&a, &b};
  const auto rooms = PairInRelayRoom(a, b, SampleConfig());
  // A failed assertion inside the pairing helper only returns from that helper, so the test has to
  // stop here itself.
  ASSERT_FALSE(HasFailure());

  std::array<std::unique_ptr<realtime::RoomSessionNetwork>, 2> networks;
  std::array<client::MatchRunner*, 2> runners{};
  for (std::size_t i = 0; i < 2; ++i) {
    networks[i] = std::make_unique<realtime::RoomSessionNetwork>(*players[i]->network->Client());
    client::MatchRunner::StartParameters parameters;
    parameters.Mode = lockstep::GameMode::Multiplayer;
    // The client's own configuration; the session plays the relay's.
    parameters.RuntimeConfig = std::make_shared<sim::RuntimeConfig>();
    parameters.SessionConfig.MaxPredictionTicks = 24;
    parameters.PlayerCount = 2;
    parameters.LocalPlayerCount = 1;
    parameters.NetworkClient = networks[i].get();
    runners[i] = &client::MatchRunner::Start(parameters, "room " + std::to_string(i), client::MatchGame::Factory(60));
  }
  // A runner may have no session yet, hence the null checks. Waiting for tick 120 leaves 80
  // verified ticks after the altered one, in which a second box would show up.
  const auto verified = [&](std::int32_t tick) {
    return runners[0]->GameSession() != nullptr && runners[1]->GameSession() != nullptr &&
           runners[0]->GameSession()->VerifiedTick() >= tick && runners[1]->GameSession()->VerifiedTick() >= tick;
  };
  ASSERT_TRUE(Settle([&] {
    SessionRunnerBase::UpdateAll(1.0 / 60);
    return verified(120);
  }));
  // The runners were given an empty configuration, so this map came through the relay.
  EXPECT_EQ(runners[0]->RuntimeConfig()->Map, AssetIdOfName("stages/sample/map"));
  // Both clients share this fixture's recorder, so a size of one also means that only one of them
  // showed a box.
  ASSERT_EQ(boxes.size(), 1u) << "every tick after 40 agrees again; the box shows once";
  EXPECT_EQ(analytics->errors, std::vector<std::string>{"Cheater detected"});
  presses.front().Set(true);
  EXPECT_EQ(scene->NextStage(), "MainScene");
}

}  // namespace
}  // namespace session_tests
