/*
 * Drives the match manager through its ways of starting a match (player request, time-out, forced
 * bot, tutorial, offline and event) and checks what each leaves behind. The fixture wires the
 * services to an in-process backend and a small set of arenas. A test then shapes the user record
 * or an arena, starts a match, and either raises the pending match's events or moves the clock
 * with Run. Results are read from two places, the shared GameplayInfo and the menu scene's next
 * stage, while recorded callbacks show who was told. GameplayInfo, the simulation assets and the
 * settings are process-wide, so setup and teardown put them into a known state around each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/ShellHooks.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/cards/SimulationAssets.h"
#include "client/session/GameplayInfo.h"
#include "client/session/Log.h"
#include "client/session/Match.h"
#include "client/session/MatchManager.h"
#include "client/session/MatchmakingSettings.h"
#include "client/session/Matchmaking.h"
#include "client/session/StagesManager.h"
#include "client/shell/Scene.h"
#include "simulation/authoring/ContentLoader.h"
#include "tests/client/backend/RewardsFixture.h"
#include "tests/client/session/SessionFixture.h"

namespace {

using client::GameplayInfo;
using client::MatchManager;
using client::Stage;
using sim::authoring::AssetIdOfName;

// Loaded on the first call and shared by the tests after it. SimulationAssets gets a pointer into
// this result, so it has to outlive each fixture, which the function-local static ensures. A
// failed load is kept as well and stops each test at the check in SetUp.
const sim::authoring::ContentLoadResult& Content() {
  static const auto content = sim::authoring::LoadContent(BATTLE_CONTENT_DIR);
  return content;
}

// The scene the menu runs in: the match manager leaves it for the stage.
class MenuScene final : public client::Scene {
 protected:
  // Nothing to load or free here: the tests need just the base scene's states and its next-stage
  // name.
  void OnInitialize() override {}
  void OnDeinitialize() override {}
};

// A new player on the in-process backend (road, admin and user settings loaded as the log-in
// leaves them) in the menu scene, with a stages manager over three arenas: the training arena
// (its group: the tutorial and the sample stage), arena-2 on the meadow (the onslaught stage)
// and the colosseum without randomizers. Matchmaking has no network: a request stays pending
// until the test raises its match's events. Time moves only through Run.
class MatchFlowTest : public backend_tests::RewardsTest {
 protected:
  // The order matters: content before the services, the player and settings before the managers,
  // and the arenas before the stages manager is initialized. A fatal assertion here keeps the test
  // body from running.
  void SetUp() override {
    RewardsTest::SetUp();
    ASSERT_TRUE(Content().Ok());
    client::SimulationAssets::Set(&Content().Assets);
    const auto player = Join(::testing::UnitTest::GetInstance()->current_test_info()->name());
    userId = player.UserId;
    ASSERT_EQ(backend_tests::Await(backend::TrophyRoadDataManager::Instance()->GetArenaTrophyRoadAsync())->GetStatus(),
              backend::ResultType::Success);
    ASSERT_EQ(backend_tests::Await(backend::SettingsDataManager::Instance()->GetAdminSettingsAsync())->GetStatus(),
              backend::ResultType::Success);
    // The loaded settings are needed later: SetTutorialStage copies the user settings through
    // their pointer, and the arena test takes capTrophies from the admin settings.
    ASSERT_EQ(backend_tests::Await(backend::SettingsDataManager::Instance()->RefreshUserSettingsData()).status,
              backend::ResultType::Success);
    // The settings object is a singleton, so it is put back to its defaults to keep values from an
    // earlier test out of this one.
    client::MatchmakingSettings::Instance() = client::MatchmakingSettings{};

    engine::SceneObject* object = world->CreateObject("Services");
    stages = object->AddComponent<client::StagesManager>();
    matchmaking = object->AddComponent<Services::Matchmaking>();
    matches = object->AddComponent<MatchManager>();
    log.OutputToEngineLog = false;
    matchmaking->Use(&log, nullptr);
    // The registry lists plain pointers to the services and must be filled before the two
    // Initialize calls below receive it.
    registry.services = {&log, stages, matchmaking, matches};
    BuildArenas();
    stages->Initialize(registry);
    matches->Initialize(registry);

    scene = world->CreateObject("Menu")->AddComponent<MenuScene>();
    world->Routines().Start(scene, scene->Initialize());
    // Initialization is a routine and advances only as frames run. The cap of ten frames turns a
    // scene that never finishes into a failed assertion below instead of an endless loop.
    for (int frame = 0; frame < 10 && scene->State() != client::Scene::EState::Initialized; ++frame) world->RunFrame();
    scene->Activate();
    ASSERT_TRUE(scene->Active());
    backend::ShellHooks::Get().currentScene = [this]() -> client::Scene* { return scene; };
    // Cleared last, so a test that finds a GameplayInfo knows its own match start created it.
    GameplayInfo::Current().reset();
  }
  // The stages manager is deinitialized before the base teardown, while the world that holds it is
  // still there.
  void TearDown() override {
    GameplayInfo::Current().reset();
    stages->Deinitialize();
    client::SimulationAssets::Set(nullptr);
    RewardsTest::TearDown();
  }

  // Stages and arenas point at each other's vector elements. Both vectors must therefore have
  // their final size before an address is taken; a later push_back could move the elements and
  // leave the pointers dangling. Moving the shared pointers at the end leaves the elements where
  // they are.
  void BuildArenas() {
    auto maps = std::make_shared<client::MapAssetList>();
    for (const char* name : {"tutorial", "sample", "onslaught"}) {
      Stage stage;
      stage.id = name;
      stage.map = AssetIdOfName(std::string("stages/") + name + "/map");
      stage.sceneName = std::string("Stage_") + name;
      stage.botSettings.Id = AssetIdOfName("bot/settings");
      maps->stages.push_back(stage);
    }
    auto arenas = std::make_shared<client::Arenas>();
    arenas->List.resize(3);
    // The terrain is left unset on purpose of the checks: the request's Terrain property must then
    // be null and the bot match's TerrainSettings invalid.
    auto& training = arenas->List[0];
    training.arenaID = "arena-1";
    training.arenaIndex = 0;
    training.matchmakingGroups = {{"training", 0, 0, {&maps->stages[0], &maps->stages[1]}}};
    auto& forest = arenas->List[1];
    forest.arenaID = "arena-2";
    forest.arenaIndex = 1;
    forest.terrain.Id = AssetIdOfName("terrains/meadow");
    forest.matchmakingGroups = {{"forest", 0, 0, {&maps->stages[2]}}};
    auto& colosseum = arenas->List[2];
    colosseum.arenaID = "arena-colosseum";
    colosseum.arenaIndex = 2;
    colosseum.disableStageRandomizers = true;
    colosseum.terrain.Id = AssetIdOfName("terrains/meadow");
    colosseum.matchmakingGroups = {{"colosseum", 0, 0, {&maps->stages[2]}}};
    maps->stages[0].arena = maps->stages[1].arena = &training;
    // The onslaught stage is in the groups of both arena-2 and the colosseum, but it can point
    // back to just one of them, here arena-2.
    maps->stages[2].arena = &forest;
    stages->gameplaySettings.Id = AssetIdOfName("settings/gameplay");
    stages->AllMaps = std::move(maps);
    stages->Arenas = std::move(arenas);
  }
  // Gives the live arena, so a test's change counts from the next match start without initializing
  // the manager again.
  client::Arena& ArenaAt(std::size_t index) { return stages->Arenas->List[index]; }

  // The installed user record, changed in place as a later log-in would bring it.
  template <class Change>
  void ChangeUser(Change change) {
    // The change is made on a copy that is then installed in one call, together with the token the
    // record already had.
    backend::UserData user = *backend::DataManagerBase::GetUserData();
    change(user);
    backend::DataManagerBase::SetUserData(user, user.token);
  }
  void SetWinRate(std::int32_t winRate) {
    ChangeUser([&](backend::UserData& user) { user.winRate = winRate; });
  }
  void MoveToArena(const std::string& arenaId, std::int32_t trophies) {
    ChangeUser([&](backend::UserData& user) {
      user.currentArena = arenaId;
      user.trophies = trophies;
    });
  }
  void SetTutorialStage(std::int32_t stage) {
    // A fresh copy replaces the installed settings, so whoever still holds the old pointer sees no
    // change.
    auto settings = std::make_shared<backend::UserSettingsData>(*backend::SettingsDataManager::Instance()->GetUserSettingsData());
    settings->tutorialStageCompleted = stage;
    backend::SettingsDataManager::Instance()->SetUserSettings(settings);
  }

  // Frames of `step` seconds until `seconds` have passed.
  void Run(double seconds, double step = 0.05) {
    // Sums of 0.05 are not exact in binary and may end a hair below the target, which would cost
    // an extra frame. The small margin prevents that: Run(0.05) is one frame and Run(3) is sixty.
    // The clock moves first, so each frame already sees its new time.
    for (double passed = 0; passed < seconds - 1e-9; passed += step) {
      clock.Advance(step);
      world->RunFrame();
    }
  }
  [[nodiscard]] static std::shared_ptr<GameplayInfo> Info() { return GameplayInfo::Current(); }
  [[nodiscard]] std::string NextStage() const { return scene->NextStage(); }
  [[nodiscard]] client::DeckInfo Deck() const { return matches->GetDefaultPlayerDeck(); }
  [[nodiscard]] std::vector<std::string> Errors() const { return flows.errors; }

  // The callbacks of one request, recorded.
  struct Calls {
    int started = 0;
    int timedOut = 0;
    int canceled = 0;
    std::vector<Services::Match*> matches;
    MatchManager::MatchStarted Started() {
      // The callbacks made here hold the address of this Calls object, so it must stay in place
      // and in scope for as long as a request can still call back.
      return [this](Services::Match* match) {
        ++started;
        matches.push_back(match);
      };
    }
    std::function<void()> TimedOut() {
      return [this] { ++timedOut; };
    }
    std::function<void()> Canceled() {
      return [this] { ++canceled; };
    }
  };

  Services::Log log;
  session_tests::PeerServices registry;
  // These point to components created on the world's objects; the fixture does not delete them.
  client::StagesManager* stages = nullptr;
  Services::Matchmaking* matchmaking = nullptr;
  MatchManager* matches = nullptr;
  MenuScene* scene = nullptr;
  std::string userId;
};

// The deck's cards as "hero id@level | tower ids@levels | power ids@levels | booster".
std::string Describe(const client::DeckInfo& deck) {
  // A hero 7 at level 2, towers 11 and 12 at level 1, power 21 at level 3 and booster 0 give "7@2
  // | 11@1 12@1 | 21@3 | 0". Order counts, so two decks with the same cards in other slots differ.
  std::string text = std::to_string(deck.Hero.Settings.Id.Value) + "@" + std::to_string(deck.Hero.Level) + " |";
  for (const auto& tower : deck.Towers) text += " " + std::to_string(tower.Settings.Id.Value) + "@" + std::to_string(tower.Level);
  text += " |";
  for (const auto& power : deck.Powers) text += " " + std::to_string(power.Settings.Id.Value) + "@" + std::to_string(power.Level);
  return text + " | " + std::to_string(deck.BoosterLevel);
}

// An empty scene name, as when no stage was chosen, matches nothing, because BuildArenas gives
// each stage a name starting with "Stage_".
bool IsStageOf(const std::string& sceneName, const std::vector<const Stage*>& list) {
  for (const Stage* stage : list) {
    if (stage->sceneName == sceneName) return true;
  }
  return false;
}

TEST_F(MatchFlowTest, AWinRateAtOrBelowTheLowerLimitStartsTheBotAfterOneOrTwoSecondsWithNoMatch) {
  // A new account's win rate is 0; arena-1's lower limit is 20.
  for (const std::int32_t winRate : {0, 20}) {
    SCOPED_TRACE(winRate);
    SetWinRate(winRate);
    // Without this the second pass could find the stage the first one left and pass without a
    // start.
    scene->SetNextStage("");
    Calls calls;
    // A throwing callback is contained: the bot match still starts.
    matches->StartMatch(
        Deck(),
        [&](Services::Match* match) {
          // Recorded before the throw, so the call is counted even though the callback fails.
          calls.Started()(match);
          throw std::runtime_error("menu failed");
        },
        calls.TimedOut());
    EXPECT_FALSE(matchmaking->IsActive()) << "never reaches matchmaking";
    double firedAt = -1;
    // One frame per turn, so firedAt is the time of the frame in which the callback came. The
    // tolerance of 0.06 is just over one frame: a one-second delay noticed at 1.05 still passes.
    for (double t = 0.05; t < 3.5 && firedAt < 0; t += 0.05) {
      Run(0.05);
      if (calls.started > 0) firedAt = t;
    }
    ASSERT_EQ(calls.started, 1);
    EXPECT_EQ(calls.matches, std::vector<Services::Match*>{nullptr});
    EXPECT_TRUE(std::abs(firedAt - 1.0) < 0.06 || std::abs(firedAt - 2.0) < 0.06) << firedAt;
    EXPECT_EQ(calls.timedOut, 0);
    ASSERT_NE(Info(), nullptr);
    EXPECT_TRUE(IsStageOf(NextStage(), stages->GetCurrentArenaMaps())) << NextStage();
    EXPECT_EQ(Info()->SceneName, NextStage());
    EXPECT_TRUE(Info()->StartParams.RuntimeConfig->PlayVersusBot);
    EXPECT_EQ(Info()->StartParams.Mode, lockstep::GameMode::Local);
    EXPECT_EQ(Info()->MatchId.size(), 36u);
    Run(3);
    EXPECT_EQ(calls.started, 1) << "once per request";
  }
}

TEST_F(MatchFlowTest, ThePlayerRequestWaitsTheBotTimeoutTimesTheArenaMultiplierOfAtLeastOne) {
  // 50 is above the lower limit of 20, so the start goes to matchmaking instead of the forced bot.
  SetWinRate(50);
  struct Case {
    std::int32_t multiplier;
    std::int32_t timeout;
  };
  // The base time-out is 5 and a multiplier below 1 counts as 1: 0 and -1 both give 5, while 3
  // gives 15.
  for (const Case c : {Case{0, 5}, Case{1, 5}, Case{-1, 5}, Case{3, 15}}) {
    SCOPED_TRACE(c.multiplier);
    ArenaAt(0).matchmakingWaitTimeMultiplier = c.multiplier;
    matches->StartMatch(Deck(), nullptr, nullptr);
    const auto match = matchmaking->PendingMatch();
    ASSERT_NE(match, nullptr);
    EXPECT_EQ(match->Request->Timeout, c.timeout);
    // Ends this request so that the next pass reads a new one made with its own multiplier.
    matches->CancelMatch();
  }
  // The request is the player match's: its lobby, filter and properties.
  matches->StartMatch(Deck(), nullptr, nullptr);
  const auto& request = *matchmaking->PendingMatch()->Request;
  EXPECT_EQ(request.TypedLobby.Name, "BattleLobby");
  EXPECT_EQ(request.TypedLobby.Type, realtime::LobbyType::SqlLobby);
  EXPECT_EQ(request.RoomPropertiesForLobby, (std::vector<std::string>{"C0", "C1", "C2", "C3", "C4"}));
  EXPECT_EQ(request.RoomProperties.at("C0"), realtime::Value("training"));
  EXPECT_EQ(request.RoomProperties.at("C3"), realtime::Value(userId));
  EXPECT_EQ(request.RoomProperties.at("C4"), realtime::Value(50));
  EXPECT_EQ(request.RoomProperties.at("Terrain"), realtime::Value(nullptr)) << "the training arena has no terrain";
  // Position 0 means the filter starts with this text; what follows is left open. The first
  // condition keeps the player's own rooms out of the search.
  EXPECT_EQ(request.SQLLobbyFilter.find("C3 != '" + userId + "' AND C0 = 'training' AND "), 0u) << request.SQLLobbyFilter;
  EXPECT_FALSE(Info()->StartParams.RuntimeConfig->Map.IsValid()) << "the room's stage comes later";
  EXPECT_EQ(NextStage(), "") << "nothing starts while the request is pending";
}

TEST_F(MatchFlowTest, ATimeOutStartsTheBotAtOnceOnANewStageCallingOnlyTheTimeOutCallback) {
  SetWinRate(50);
  Calls calls;
  matches->StartMatch(Deck(), calls.Started(), calls.TimedOut());
  // Held here so the event counts can still be read after matchmaking has let go of the match.
  const auto match = matchmaking->PendingMatch();
  ASSERT_NE(match, nullptr);
  EXPECT_EQ(match->Connected.Count(), 1u);
  EXPECT_EQ(match->Started.Count(), 1u);
  EXPECT_EQ(match->TimedOut.Count(), 1u);

  // Stands in for the network: raising the event runs the match manager's handler before this call
  // returns.
  match->TimedOut.Raise(*match);
  EXPECT_EQ(calls.timedOut, 1);
  EXPECT_EQ(calls.started, 0);
  EXPECT_FALSE(matchmaking->IsActive()) << "the room is left";
  // The counts are unsigned, so a sum of zero means that each event has lost its handler.
  EXPECT_EQ(match->Connected.Count() + match->Started.Count() + match->TimedOut.Count(), 0u);
  // No delay: the stage is chosen and the scene left in the same frame.
  ASSERT_TRUE(IsStageOf(NextStage(), stages->GetCurrentArenaMaps())) << NextStage();
  const auto& config = *Info()->StartParams.RuntimeConfig;
  EXPECT_TRUE(config.Map.IsValid());
  // The map in the config and the scene to load must belong to the same stage; choosing them
  // separately could pair one stage's map with another's scene.
  EXPECT_EQ(stages->AllMaps->GetStage(config.Map)->sceneName, NextStage());
  EXPECT_TRUE(config.PlayVersusBot);
  EXPECT_EQ(Describe(Info()->PlayerDeck), Describe(Deck()));
  // Longer than the forced bot's delay of at most two seconds, so a second, delayed start would
  // show up here.
  Run(3);
  EXPECT_EQ(calls.started, 0);
  EXPECT_EQ(calls.timedOut, 1);
}

TEST_F(MatchFlowTest, CancellingDuringTheForcedBotDelayStartsNothing) {
  Calls calls;
  matches->StartMatch(Deck(), calls.Started(), calls.TimedOut());
  // The new account's win rate of 0 selects the forced bot, and half a second is less than its
  // shortest delay of one second.
  Run(0.5);
  matches->CancelMatch();
  Run(3);
  EXPECT_EQ(calls.started, 0);
  EXPECT_EQ(calls.timedOut, 0);
  EXPECT_EQ(NextStage(), "");
  EXPECT_TRUE(scene->Active());
  ASSERT_NE(Info(), nullptr);
  EXPECT_EQ(Info()->SceneName, "") << "no bot match was set up";
}

TEST_F(MatchFlowTest, TheTutorialPlaysTheCompletedIndexClampedToTheArenasStages) {
  struct Case {
    std::int32_t completed;
    std::size_t stage;
  };
  const auto maps = stages->GetCurrentArenaMaps();
  ASSERT_EQ(maps.size(), 2u);
  // With two stages the valid indexes are 0 and 1, so 7 is lowered to 1 and -3 raised to 0.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{7, 1}, Case{-3, 0}}) {
    SCOPED_TRACE(c.completed);
    SetTutorialStage(c.completed);
    scene->SetNextStage("");
    Calls calls;
    matches->StartTutorialMatch(nullptr, false, calls.Started());
    // No frame has run since the call, so the stage must have been set during the call itself.
    EXPECT_EQ(NextStage(), maps[c.stage]->sceneName);
    EXPECT_EQ(Info()->BotDifficulty, sim::EBotDifficulty::Normal);
    EXPECT_EQ(Describe(Info()->PlayerDeck), Describe(Deck())) << "no deck: the default deck";
    EXPECT_EQ(calls.started, 0) << "without the delay the callback is not invoked";
  }
  // With the delay allowed the callback comes with the start.
  SetTutorialStage(7);
  scene->SetNextStage("");
  Calls calls;
  client::DeckInfo given = Deck();
  // Changes the copy's booster so that Describe can tell the given deck from the default one.
  given.BoosterLevel = 3;
  matches->StartTutorialMatch(&given, true, calls.Started());
  EXPECT_EQ(NextStage(), "");
  // Just past the longest delay of two seconds.
  Run(2.1);
  EXPECT_EQ(calls.started, 1);
  EXPECT_EQ(NextStage(), maps[1]->sceneName);
  EXPECT_EQ(Describe(Info()->PlayerDeck), Describe(given));
}

TEST_F(MatchFlowTest, ABotMatchTakesTheArenasTerrainPowerButtonAndRandomizersExceptInTraining) {
  struct Case {
    const char* arena;
    std::int32_t trophies;
    bool terrain;
    bool mercenaryDisabled;  // the backend's PowerButton false (the colosseum)
    bool randomizers;
  };
  const auto admin = backend::SettingsDataManager::Instance()->GetAdminSettings();
  ASSERT_NE(admin, nullptr);
  for (const Case c : {Case{"arena-1", 0, false, false, true}, Case{"arena-2", 500, true, false, true},
                       Case{"arena-colosseum", admin->capTrophies, true, true, false}}) {
    SCOPED_TRACE(c.arena);
    MoveToArena(c.arena, c.trophies);
    ASSERT_EQ(stages->GetCurrentArenaId(), c.arena);
    // Arena-2 and the colosseum both yield the onslaught stage here. Their different expectations
    // for randomizers and the power button therefore have to come from the player's current arena,
    // not from the stage.
    const Stage& stage = *stages->GetCurrentArenaMaps().front();
    matches->StartMatchOffline(Deck(), stage, std::nullopt);
    const auto& config = *Info()->StartParams.RuntimeConfig;
    EXPECT_EQ(config.Map, stage.map);
    EXPECT_EQ(config.TerrainSettings.IsValid(), c.terrain);
    if (c.terrain) {
      EXPECT_EQ(config.TerrainSettings.Id, AssetIdOfName("terrains/meadow"));
    }
    EXPECT_EQ(config.MercenaryPowersDisabled, c.mercenaryDisabled);
    EXPECT_EQ(config.StagePositiveRandomizerId.IsValid() || config.StageNegativeRandomizerId.IsValid(), c.randomizers);
    EXPECT_EQ(config.GameplaySettings.Id, AssetIdOfName("settings/gameplay"));
    EXPECT_EQ(Info()->CurrentArenaIndex, stages->GetCurrentArena()->arenaIndex);
    EXPECT_EQ(NextStage(), stage.sceneName);
  }
}

TEST_F(MatchFlowTest, QuitToMainSceneLeavesTheRequestWhileQuitToStartSceneCancelsItWithoutItsCallback) {
  SetWinRate(50);
  Calls calls;
  matches->StartMatch(Deck(), calls.Started(), calls.TimedOut());
  matches->QuitToMainScene();
  EXPECT_EQ(NextStage(), "MainScene");
  EXPECT_TRUE(matchmaking->IsActive()) << "the request stays pending";
  EXPECT_FALSE(matches->QuittingToStartScene());

  client::GameMatchSetting setting;
  setting.playerDeck = Deck();
  setting.eventType = sim::EInGameEvent::ONSLAUGHT;
  setting.eventId = "event-1";
  // The one callback set on the event request; the same setting is used again for the plain cancel
  // below.
  setting.onMatchCancel = calls.Canceled();
  matches->StartMatchEventOnline(setting);
  ASSERT_TRUE(matchmaking->IsActive());
  matches->QuitToStartScene();
  EXPECT_FALSE(matchmaking->IsActive());
  EXPECT_EQ(calls.canceled, 0) << "the callbacks are forgotten first";
  EXPECT_EQ(NextStage(), "StartScene");
  EXPECT_TRUE(matches->QuittingToStartScene());

  // A plain cancel runs the event's cancel callback once.
  matches->StartMatchEventOnline(setting);
  matches->CancelMatch();
  // With the request already gone, the second cancel must not run the callback again.
  matches->CancelMatch();
  EXPECT_EQ(calls.canceled, 1);
  EXPECT_EQ(calls.started + calls.timedOut, 0);
}

TEST_F(MatchFlowTest, AnArenaWithoutStagesEndsEveryStartWithAnAnalyticsError) {
  // The new player is in arena-1, so this empties the list its stages are chosen from. The player
  // request below still goes out, because it needs no stage until a match starts.
  ArenaAt(0).matchmakingGroups.front().stages.clear();
  SetWinRate(50);
  matches->StartMatch(Deck(), nullptr, nullptr);
  const auto match = matchmaking->PendingMatch();
  ASSERT_NE(match, nullptr);
  struct Flow {
    const char* name;
    std::function<void()> start;
  };
  // The order matters: the time-out flow uses the request made above, so it comes before the flows
  // that start anew. This local also hides the fixture's member of the same name, but Errors() is
  // a member function and still reads the fixture's.
  const std::vector<Flow> flows = {
      {"time-out", [&] { match->TimedOut.Raise(*match); }},
      {"forced bot", [&] {
         SetWinRate(0);
         matches->StartMatch(Deck(), nullptr, nullptr);
       }},
      {"versus bot", [&] { matches->StartMatchOffline(Deck(), nullptr); }},
      {"tutorial", [&] { matches->StartTutorialMatch(nullptr, true, nullptr); }},
  };
  for (const auto& flow : flows) {
    SCOPED_TRACE(flow.name);
    // Errors add up over the flows, so each one is measured against the count before it and must
    // add exactly one.
    const auto before = Errors().size();
    flow.start();
    // Long enough for the flows that wait before starting the bot; the others have already failed
    // by then.
    Run(3);
    ASSERT_EQ(Errors().size(), before + 1);
    EXPECT_NE(Errors().back().find("no stage"), std::string::npos) << Errors().back();
    EXPECT_EQ(NextStage(), "");
  }
}

}  // namespace
