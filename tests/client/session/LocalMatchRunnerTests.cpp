/*
 * Runs real local match sessions through the runner component on a manual clock and checks how
 * they start, step, freeze, reload and read their settings. The fixture builds a small stage with
 * services, map object and runner, and points the global hooks at itself. Each call of Frame moves
 * the clock, runs the engine and then updates the session runners, so a test can count the
 * simulation ticks that passed. Session runners, hooks, assets and match description are global,
 * so sessions are shut down between cases and everything is reset at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/backend/SettingsDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/backend/UserRecords.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/GameplayInfo.h"
#include "client/session/LocalMatchRunner.h"
#include "client/session/MapObject.h"
#include "client/session/MatchGame.h"
#include "client/session/MatchManager.h"
#include "client/session/StagesManager.h"
#include "client/shell/Scene.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Time.h"
#include "platform/engine/UiDriver.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/lockstep/SessionRunner.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/client/session/SessionFixture.h"
#include "tests/client/session/StagesFixture.h"

namespace {

using client::LocalMatchRunner;
using lockstep::SessionRunnerBase;
using sim::authoring::AssetIdOfName;

// The stage scene the match manager leaves when it abandons the match.
class StageScene final : public client::Scene {
 protected:
  // Nothing happens in this scene; the tests only read and reset the next stage that is set on it.
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

// One frame of this length is one simulation tick at normal speed, as the table of speed
// multipliers below shows.
constexpr double Frame60 = 1.0 / 60;

// A stage scene on a manual clock: its map object (the sample stage), a local match runner
// (switched off, as loaded) with two players of a bot match, and the services it asks: the stages
// manager (the tutorial's state from the user settings), the match manager and the connection.
// The application's frame loop is played by Frame: the engine's frame, then the runners' update.
class LocalMatchRunnerTest : public ::testing::Test {
 protected:
  // The assets are set before any component is created, and the match manager is initialized only
  // when the registry already lists both services. The runner is not switched on here; each test
  // decides when its session starts.
  LocalMatchRunnerTest() {
    client::SimulationAssets::Set(&stagestest::GameContent());
    engine::SceneObject* services = engine.CreateObject("Services");
    stages = services->AddComponent<client::StagesManager>();
    matches = services->AddComponent<client::MatchManager>();
    registry.services = {stages, matches};
    matches->Initialize(registry);
    scene = engine.CreateObject("Stage")->AddComponent<StageScene>();
    auto& hooks = backend::ShellHooks::Get();
    // The hooks capture this fixture, so the destructor has to clear them before the members they
    // read are gone.
    hooks.services = [this]() -> client::IServiceProvider* { return &registry; };
    hooks.currentScene = [this]() -> client::Scene* { return scene; };
    hooks.isConnected = [this] { return connected; };
    engine.CreateObject("Map")->AddComponent<client::MapObject>()->map = "stages/sample/map";
    runner = engine.CreateObject("Runner")->AddComponent<LocalMatchRunner>();
    runner->Config.Seed = 5;
    runner->Config.GameplaySettings.Id = AssetIdOfName("settings/gameplay");
    runner->Config.PlayVersusBot = true;
    runner->Players.resize(2);
    runner->Players[0].PlayerName = sim::Utf8String24::FromString("ann");
    runner->Players[1].PlayerName = sim::Utf8String24::FromString("bot");
    // The default is a finished tutorial, because a match during the tutorial is not frozen by a
    // lost connection or focus.
    SetTutorialDone(true);
    // The match description is global and takes precedence over the runner's own players, so one
    // left over from elsewhere would change how sessions start.
    client::GameplayInfo::Current().reset();
  }
  // Sessions are shut down and destroyed first, while assets, hooks and services still exist for
  // them. The global state is reset after that, and the engine and clock go last, as members.
  ~LocalMatchRunnerTest() override {
    SessionRunnerBase::ShutdownAll();
    SessionRunnerBase::DestroyShutDown();
    client::GameplayInfo::Current().reset();
    backend::SettingsDataManager::Instance()->SetUserSettings(std::shared_ptr<backend::UserSettingsData>());
    backend::ShellHooks::Get() = {};
    client::SimulationAssets::Set(nullptr);
  }

  static void SetTutorialDone(bool done) {
    auto settings = std::make_shared<backend::UserSettingsData>();
    settings->tutorialStageCompleted = done ? 1 : 0;
    backend::SettingsDataManager::Instance()->SetUserSettings(settings);
  }

  // The order matters: the engine reads the advanced clock, and the session runners are then given
  // the delta time of that same frame. Passing 0 runs a frame when the clock was already moved by
  // hand.
  void Frame(double seconds = Frame60) {
    clock.Advance(seconds);
    engine.RunFrame();
    SessionRunnerBase::UpdateAll(engine.GetTime().UnscaledDeltaTime());
  }
  // Switched on by the stage scene root; the first frame starts the session.
  void StartMatch() {
    runner->SetEnabled(true);
    Frame();
    ASSERT_NE(Runner(), nullptr);
  }
  // Null while no session runs. The cast relies on the default runner being the match runner that
  // the component under test started.
  [[nodiscard]] static client::MatchRunner* Runner() { return static_cast<client::MatchRunner*>(SessionRunnerBase::Default()); }
  // Needs a running session; there is no check for null here.
  [[nodiscard]] static std::int32_t Ticks() { return Runner()->GameSession()->PredictedTick(); }
  // Abandoning shows as a request for the start scene, which stays set on the scene until a test
  // clears it.
  [[nodiscard]] bool Abandoned() const { return scene->NextStage() == "StartScene"; }

  // The engine refers to the clock, so the clock is declared first.
  engine::ManualClock clock;
  engine::Engine engine{clock};
  session_tests::PeerServices registry;
  client::StagesManager* stages = nullptr;
  client::MatchManager* matches = nullptr;
  StageScene* scene = nullptr;
  LocalMatchRunner* runner = nullptr;
  // The isConnected hook reads this on each call, so a test cuts the connection by changing the
  // flag.
  bool connected = true;
};

TEST_F(LocalMatchRunnerTest, SwitchedOffAtLoadItStartsTheLocalSessionWhenSwitchedOn) {
  // A frame passes before the runner is switched on, to show that a component that is switched off
  // starts nothing by itself.
  Frame();
  EXPECT_FALSE(runner->Enabled());
  EXPECT_EQ(SessionRunnerBase::Default(), nullptr);
  StartMatch();
  EXPECT_EQ(Runner()->Id(), LocalMatchRunner::RunnerId);
  EXPECT_EQ(Runner()->Mode(), lockstep::GameMode::Local);
  // Both players are local, the bot's seat included, since the session has no remote side.
  EXPECT_EQ(Runner()->Session()->LocalPlayers(), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(Runner()->RuntimeConfig()->Map, AssetIdOfName("stages/sample/map")) << "the map object's map";
  EXPECT_TRUE(runner->RunningLocal());
  EXPECT_FALSE(runner->IsReload());
}

// With a match description the runner takes its config from there and does not send its own
// players, so the first player's name in the frame stays empty.
TEST_F(LocalMatchRunnerTest, ThePlayersDataGoOutOnlyWithoutAMatchDescription) {
  struct Case {
    const char* name;
    bool description;
    std::string firstPlayer;
  };
  for (const Case& c : {Case{"no description: the scene's players", false, "ann"}, Case{"a description: the scene root's", true, ""}}) {
    SCOPED_TRACE(c.name);
    if (c.description) {
      auto info = std::make_shared<client::GameplayInfo>();
      // The description starts as a copy of the runner's config. The seed 77 differs from the
      // runner's 5, so the seed alone tells which config was used.
      info->StartParams.RuntimeConfig = std::make_shared<sim::RuntimeConfig>(runner->Config);
      info->StartParams.RuntimeConfig->Map = AssetIdOfName("stages/sample/map");
      info->StartParams.RuntimeConfig->Seed = 77;
      client::GameplayInfo::Current() = info;
    }
    StartMatch();
    // The players' data reach the verified frame a little after the start, so a few frames run
    // before the name is read.
    for (int frame = 0; frame < 5; ++frame) Frame();
    EXPECT_EQ(Runner()->RuntimeConfig()->Seed, c.description ? 77 : 5);
    EXPECT_EQ(Runner()->GameSession()->VerifiedFrame().GetPlayerData(0).PlayerName.ToString(), c.firstPlayer);
    SessionRunnerBase::ShutdownAll();
    // This frame lets the shut down runner be cleared away before the next case starts its own.
    Frame();
    client::GameplayInfo::Current().reset();
    // The next case gets a new runner component, and the used one is switched off so that the two
    // do not both start a session.
    runner->SetEnabled(false);
    runner = engine.CreateObject("Runner again")->AddComponent<LocalMatchRunner>();
    runner->Config.GameplaySettings.Id = AssetIdOfName("settings/gameplay");
    runner->Config.Seed = 5;
    runner->Players.resize(2);
    runner->Players[0].PlayerName = sim::Utf8String24::FromString("ann");
  }
}

TEST_F(LocalMatchRunnerTest, WithoutAMapObjectNoSessionStarts) {
  // The frame after Destroy lets the removal take effect. Only then does the runner find no map
  // object, and the start throws without leaving a session behind.
  engine::Engine::Get().Destroy(client::MapObject::Find()->Owner());
  Frame();
  EXPECT_THROW(runner->StartWithFrame(0, std::nullopt), std::runtime_error);
  EXPECT_EQ(SessionRunnerBase::Default(), nullptr);
}

// With a multiplier of 1 the session steps itself; with any other value tried here it is stepped
// from outside with scaled time. A delta-time override replaces the frame's time and is still
// multiplied.
TEST_F(LocalMatchRunnerTest, TheSpeedMultiplierDecidesWhoStepsTheSessionAndHowFar) {
  struct Case {
    float multiplier;
    std::optional<double> deltaOverride;
    std::int32_t ticks;  // after 10 frames of 1/60 s
    bool selfStepping;
  };
  // Ticks are frames times seconds a frame times 60 times the multiplier. Without an override 10
  // frames at double speed give 10 * 1/60 * 60 * 2 = 20; with an override of 0.05 s a frame is
  // worth 3 ticks, so 30, or 60 at double speed.
  const Case cases[] = {
      {1.0f, std::nullopt, 10, true},
      {2.0f, std::nullopt, 20, false},
      {0.5f, std::nullopt, 5, false},
      {1.0f, 0.05, 30, true},
      {2.0f, 0.05, 60, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "multiplier " << c.multiplier << ", override " << c.deltaOverride.value_or(0));
    runner->SimulationSpeedMultiplier = c.multiplier;
    runner->SetEnabled(true);
    SessionRunnerBase::UpdateAll(0);
    // The session is started directly and not by a frame, so the override is in place before the
    // first of the ten counted frames.
    runner->StartWithFrame(0, std::nullopt);
    Runner()->DeltaTimeOverride = c.deltaOverride;
    for (int frame = 0; frame < 10; ++frame) Frame();
    EXPECT_EQ(Ticks(), c.ticks);
    EXPECT_EQ(Runner()->SelfStepping(), c.selfStepping);
    SessionRunnerBase::ShutdownAll();
    Frame();
  }
}

// What happens to the connection and the focus, step by step: each step moves the clock, changes
// one of them and runs a frame. The session steps one tick a frame by itself (a delta-time
// override of 1/60 s), so a step's ticks are that frame's tick and any catch-up.
enum class Change { None, Disconnect, Connect, Blur, Focus };
// The clock moves by "after" seconds first, then the change happens, then one frame runs. The
// expected ticks are those of that one frame.
struct Step {
  double after;
  Change change;
  std::int32_t ticks;
};
// The steps run in order on one session, so a later step builds on the freeze or the elapsed time
// left by the earlier ones.
struct LossCase {
  const char* name;
  bool tutorial;
  std::vector<Step> steps;
  bool abandoned;
};

// A freeze of less than 60 s is caught up in one frame when both are back; from 60 s on the match
// is abandoned and just the frame's own tick runs. While one of the two is still away the match
// stays frozen, even if the other has returned.
TEST_F(LocalMatchRunnerTest, ALostConnectionOrFocusFreezesTheMatchUntilBothAreBack) {
  // Expected ticks are the frozen seconds times 60 plus the frame's own tick: 59.9 * 60 + 1 =
  // 3595. With the focus lost twice, 30 + 40 = 70 s are caught up as 4200 ticks, but only the 40 s
  // since the second loss count towards the limit. The connection counts from the first loss, so
  // the same 70 s abandon the match. The overlapping losses add up to 50 s, or 3000 ticks.
  const std::vector<LossCase> cases = {
      {"connection away 59.9 s: caught up in one step", false, {{Frame60, Change::Disconnect, 0}, {59.9, Change::Connect, 3594 + 1}}, false},
      {"connection away 60 s: abandoned", false, {{Frame60, Change::Disconnect, 0}, {60.0, Change::Connect, 1}}, true},
      {"focus away 59.9 s: caught up in one step", false, {{Frame60, Change::Blur, 0}, {59.9, Change::Focus, 3594 + 1}}, false},
      {"focus away 60 s: abandoned", false, {{Frame60, Change::Blur, 0}, {60.0, Change::Focus, 1}}, true},
      {"the tutorial is never frozen",
       true,
       {{Frame60, Change::Disconnect, 1}, {Frame60, Change::Blur, 1}, {70.0, Change::Connect, 1}, {Frame60, Change::Focus, 1}},
       false},
      {"focus lost twice: the 60 s count from the second loss, the whole time is caught up",
       false,
       {{Frame60, Change::Blur, 0}, {30.0, Change::Blur, 0}, {40.0, Change::Focus, 4200 + 1}},
       false},
      {"connection reported lost twice: the 60 s count from the first loss",
       false,
       {{Frame60, Change::Disconnect, 0}, {30.0, Change::Disconnect, 0}, {40.0, Change::Connect, 1}},
       true},
      {"overlapping losses, the connection back first: one catch-up of the frozen time",
       false,
       {{Frame60, Change::Disconnect, 0}, {10.0, Change::Blur, 0}, {30.0, Change::Connect, 0}, {10.0, Change::Focus, 3000 + 1}},
       false},
      {"overlapping losses, the focus back first: one catch-up of the frozen time",
       false,
       {{Frame60, Change::Blur, 0}, {10.0, Change::Disconnect, 0}, {20.0, Change::Focus, 0}, {20.0, Change::Connect, 3000 + 1}},
       false},
  };
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetTutorialDone(!c.tutorial);
    // Connection, focus and next stage carry over between cases, so each is put back before the
    // session starts. Otherwise an abandoned case would make the following ones look abandoned
    // too.
    connected = true;
    engine.SetFocus(true);
    scene->SetNextStage("");
    runner->SetEnabled(true);
    SessionRunnerBase::UpdateAll(0);
    runner->StartWithFrame(0, std::nullopt);
    // With the override a frame is worth one tick however far the clock jumped. Without it, a step
    // of 59.9 s would itself bring a large delta time and could not be told from a catch-up.
    Runner()->DeltaTimeOverride = Frame60;
    // A few ordinary frames make sure the match is running before the first loss.
    for (int frame = 0; frame < 3; ++frame) Frame();
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      const std::int32_t before = Ticks();
      // The clock moves before the change, so the time of this step still counts as spent in the
      // previous state.
      clock.Advance(step.after);
      if (step.change == Change::Disconnect) connected = false;
      if (step.change == Change::Connect) connected = true;
      if (step.change == Change::Blur) engine.SetFocus(false);
      if (step.change == Change::Focus) engine.SetFocus(true);
      // The clock has already been advanced above; passing 0 keeps the step's time from being
      // counted twice.
      Frame(0);
      EXPECT_EQ(Ticks() - before, step.ticks) << "step " << i;
    }
    EXPECT_EQ(Abandoned(), c.abandoned);
    SessionRunnerBase::ShutdownAll();
    Frame();
  }
}

// Records the checksum of each verified tick of an unbroken run, then runs the same match again,
// saves and reloads at tick 120 and compares. Equal checksums show that the reloaded session
// continues from exactly the same state.
TEST_F(LocalMatchRunnerTest, SaveAndReloadGoesOnWithTheChecksumsOfTheUnbrokenRun) {
  // Inside this test the name hides the fixture's Ticks function, so the session's tick is read
  // from the runner directly.
  constexpr std::int32_t Ticks = 300;
  constexpr std::int32_t SavedAt = 120;
  // Sets a callback on the current runner. A reload makes a new runner, so the callback has to be
  // set again on that one.
  const auto record = [](std::map<std::int32_t, std::uint64_t>& into) {
    Runner()->Verified = [&into](std::int32_t tick, std::uint64_t checksum) { into[tick] = checksum; };
  };
  std::map<std::int32_t, std::uint64_t> unbroken;
  StartMatch();
  record(unbroken);
  while (Runner()->GameSession()->VerifiedTick() < Ticks) Frame();
  SessionRunnerBase::ShutdownAll();
  Frame();
  // Recording starts after StartMatch has already run one frame, so the first tick may be missing:
  // 299 entries are enough for 300 ticks.
  ASSERT_GE(unbroken.size(), static_cast<std::size_t>(Ticks - 1));

  // The development button, tapped.
  engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
  runner->DisplaySaveAndReloadButton = true;
  // The second run uses the same config and seed as the first, without which the checksums could
  // not match.
  runner->StartWithFrame(0, std::nullopt);
  std::map<std::int32_t, std::uint64_t> reloaded;
  while (Runner()->GameSession()->VerifiedTick() < SavedAt) Frame();
  ASSERT_NE(runner->SaveAndReloadButton(), nullptr);
  EXPECT_TRUE(runner->SaveAndReloadButton()->ActiveSelf());
  // Kept for its address alone, to notice when another runner has taken its place.
  const client::MatchRunner* before = Runner();
  engine::UiDriver(engine).Tap("SaveAndReload/Button");
  // The old runner goes with the next update, the new one starts on the frame after.
  for (int frame = 0; frame < 5 && (Runner() == nullptr || Runner() == before); ++frame) {
    // Frame is written out here so the runners' update can be skipped as soon as the new runner
    // exists. Frame itself would step the new session before its checksums are recorded, and tick
    // 121 would be lost.
    clock.Advance(Frame60);
    engine.RunFrame();
    if (Runner() == nullptr || Runner() == before) SessionRunnerBase::UpdateAll(engine.GetTime().UnscaledDeltaTime());
  }
  ASSERT_NE(Runner(), nullptr);
  EXPECT_TRUE(runner->IsReload());
  // The new session stands exactly at the saved tick, which holds because no update has reached it
  // yet.
  EXPECT_EQ(Runner()->GameSession()->VerifiedTick(), SavedAt);
  record(reloaded);
  // This is the update held back in the loop above, run now that the recorder is attached. The
  // first recorded tick is therefore 120 + 1 = 121.
  SessionRunnerBase::UpdateAll(engine.GetTime().UnscaledDeltaTime());
  while (Runner()->GameSession()->VerifiedTick() < Ticks) Frame();
  ASSERT_FALSE(reloaded.empty());
  EXPECT_EQ(reloaded.begin()->first, SavedAt + 1);
  for (const auto& [tick, checksum] : reloaded) {
    // The map is sorted by tick, so the loop can stop at the first one past 300, where the
    // unbroken run may have no entry.
    if (tick > Ticks) break;
    ASSERT_EQ(checksum, unbroken.at(tick)) << "tick " << tick;
  }
}

// The fixture's own runner stays switched off here; it merely lends its players. The session must
// come from the test scene component alone.
TEST_F(LocalMatchRunnerTest, TheTestSceneStartsABotMatchOfItsPlayersByItself) {
  struct Case {
    client::EmptyTestScene::MatchType type;
    bool versusBot;
    bool botVsBot;
  };
  // A match of two bots also counts as played versus a bot, so both flags are set in the last
  // case.
  for (const Case& c : {Case{client::EmptyTestScene::MatchType::Default, false, false},
                        Case{client::EmptyTestScene::MatchType::PlayerVsBot, true, false},
                        Case{client::EmptyTestScene::MatchType::BotVsBot, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.type));
    auto* test = engine.CreateObject("Test scene")->AddComponent<client::EmptyTestScene>();
    // The scale is passed on to the engine's time and is checked there; it is not a setting of the
    // session.
    test->timeScale = 2.0f;
    test->matchType = c.type;
    test->players = runner->Players;
    for (int frame = 0; frame < 5; ++frame) Frame();
    ASSERT_NE(Runner(), nullptr);
    EXPECT_EQ(Runner()->Id(), LocalMatchRunner::RunnerId);
    const sim::RuntimeConfig& config = *Runner()->RuntimeConfig();
    EXPECT_EQ(config.Map, AssetIdOfName("stages/sample/map"));
    EXPECT_EQ(config.GameplaySettings.Id, AssetIdOfName("settings/gameplay"));
    EXPECT_EQ(config.PlayVersusBot, c.versusBot);
    EXPECT_EQ(config.BotVsBot, c.botVsBot);
    EXPECT_FLOAT_EQ(engine.GetTime().TimeScale(), 2.0f);
    EXPECT_EQ(test->Context().Session, Runner()->Session());
    // The players' data went out; the bot's player takes the bot's name.
    const sim::Frame& frame = Runner()->GameSession()->VerifiedFrame();
    // A seat played by a bot does not keep the name from the scene. Player 0 keeps "ann" unless
    // both are bots, and player 1 keeps "bot" only when no bot plays.
    if (!c.botVsBot) {
      EXPECT_EQ(frame.GetPlayerData(0).PlayerName.ToString(), "ann");
    }
    if (!c.versusBot) {
      EXPECT_EQ(frame.GetPlayerData(1).PlayerName.ToString(), "bot");
    }
    SessionRunnerBase::ShutdownAll();
    // The test scene is removed and a frame run, so that it cannot start another session during
    // the next case.
    engine.Destroy(test->Owner());
    Frame();
  }
}

// Builds a stage from a JSON document and checks that the values arrive in the components, then
// writes the runner's fields out and reads them into a second runner.
TEST_F(LocalMatchRunnerTest, AStageDocumentSetsTheRunnersTableAndItsMapObject) {
  // The document names its components by type, so the types have to be registered before Build
  // looks them up.
  client::RegisterLocalMatchComponents();
  const auto document = engine::Json::parse(R"({"name": "Stage root", "components": [], "children": [
    {"name": "Authored map", "components": [{"type": "MapObject", "map": "stages/onslaught/map"}]},
    {"name": "Authored runner", "components": [{"type": "LocalMatchRunner", "RecordingFlags": 2,
      "SimulationSpeedMultiplier": 2.5, "DisplaySaveAndReloadButton": true,
      "InstantReplayConfig": {"Enabled": true, "LengthSeconds": 4},
      "Config": {"Seed": 12, "GameplaySettings": "settings/gameplay", "PlayVersusBot": true, "BotDifficulty": 2},
      "Players": [{"PlayerName": "Ann", "CurrentArenaIndex": -1, "Hero": {"Settings": "units/footman", "Level": 2},
                   "Towers": [{"Settings": "towers/archer", "Level": 3}]},
                  {"PlayerName": "Bot"}]}]}]})");
  engine::SceneObject* root = engine::ComponentRegistry::Global().Build(document, engine.Scenes().ActiveScene(), nullptr);
  const auto* authored = root->GetComponentInChildren<LocalMatchRunner>(true);
  ASSERT_NE(authored, nullptr);
  // The number 2 in the document is read as the Checksums flag.
  EXPECT_EQ(authored->RecordingFlags, lockstep::RecordingFlags::Checksums);
  EXPECT_FLOAT_EQ(authored->SimulationSpeedMultiplier, 2.5f);
  EXPECT_TRUE(authored->DisplaySaveAndReloadButton);
  EXPECT_TRUE(authored->InstantReplayConfig.Enabled);
  EXPECT_EQ(authored->InstantReplayConfig.LengthSeconds, 4);
  // The document leaves this one out, so it must keep the default of the settings type and not
  // become 0.
  EXPECT_EQ(authored->InstantReplayConfig.SnapshotIntervalTicks, lockstep::InstantReplaySettings{}.SnapshotIntervalTicks);
  EXPECT_EQ(authored->Config.Seed, 12);
  // Assets are written by name in the document and turned into ids while reading, here and in the
  // players' decks.
  EXPECT_EQ(authored->Config.GameplaySettings.Id, AssetIdOfName("settings/gameplay"));
  EXPECT_TRUE(authored->Config.PlayVersusBot);
  EXPECT_EQ(authored->Config.BotDifficulty, 2);
  ASSERT_EQ(authored->Players.size(), 2u);
  const sim::RuntimePlayer& ann = authored->Players[0];
  EXPECT_EQ(ann.PlayerName.ToString(), "Ann");
  // A negative index is read as written and not clamped to 0.
  EXPECT_EQ(ann.CurrentArenaIndex, -1);
  EXPECT_EQ(ann.Hero.Settings.Id, AssetIdOfName("units/footman"));
  EXPECT_EQ(ann.Hero.Level, 2);
  ASSERT_EQ(ann.Towers.size(), 1u);
  EXPECT_EQ(ann.Towers[0].Settings.Id, AssetIdOfName("towers/archer"));
  EXPECT_EQ(ann.Towers[0].Level, 3);
  EXPECT_EQ(authored->Players[1].PlayerName.ToString(), "Bot");
  const auto* map = root->GetComponentInChildren<client::MapObject>(true);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->MapId(), AssetIdOfName("stages/onslaught/map"));

  // Each field as written reads back the same.
  auto* copy = engine.CreateObject("Copy")->AddComponent<LocalMatchRunner>();
  engine::ReferenceResolver resolver;
  // Each field goes through the registry's own write and read functions, from the authored runner
  // into the blank copy. Fields without a write function are skipped, so the round trip says
  // nothing about them.
  for (const engine::FieldInfo& field : engine::ComponentRegistry::Global().Find("LocalMatchRunner")->fields) {
    if (field.write) field.read(*copy, field.write(*authored, engine::DocumentWriter{}, field.name), resolver, field.name);
  }
  // The config is compared as a whole, the players by a few chosen fields.
  EXPECT_EQ(copy->Config, authored->Config);
  ASSERT_EQ(copy->Players.size(), 2u);
  EXPECT_EQ(copy->Players[0].PlayerName.ToString(), "Ann");
  EXPECT_EQ(copy->Players[0].Hero.Settings.Id, ann.Hero.Settings.Id);
  EXPECT_EQ(copy->Players[0].Towers[0].Level, 3);
  EXPECT_TRUE(copy->InstantReplayConfig.Enabled);
  EXPECT_EQ(copy->RecordingFlags, lockstep::RecordingFlags::Checksums);
}

}  // namespace
