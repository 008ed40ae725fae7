/*
 * Checks what the application reports to analytics when it opens, when the last match was quit and
 * when it ends. The main fixture starts a Game on a short list of service slots whose analytics
 * composite forwards to a recorder, and each test sets the backend records, calls the start scene
 * or quits the engine, then compares the recorded events. A second fixture checks the notification
 * hooks that Game installs on a publisher provider. Much of the state is static (service slots,
 * user data, save values, view assets), so the destructors put it back for the next test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/analytics/AnalyticsBridge.h"
#include "client/analytics/AnalyticsService.h"
#include "client/analytics/telvarn/TelvarnService.h"
#include "client/app/Game.h"
#include "client/app/NotificationManager.h"
#include "client/app/Services.h"
#include "client/app/StartScene.h"
#include "client/backend/AnalyticsDataCollector.h"
#include "client/backend/DataManager.h"
#include "client/backend/LeaderboardsDataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/TrophyRoadDataManager.h"
#include "client/match/ViewLooks.h"
#include "client/session/GameplayInfo.h"
#include "client/session/StagesManager.h"
#include "platform/notifications/LocalNotifications.h"
#include "simulation/authoring/engine/EngineAssets.h"
#include "simulation/rules/GameplayMethods.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedRecords.h"
#include "tests/client/match/SampleRunnerFixture.h"

namespace {

using client::Game;
using client::IService;
using client::ServiceSlot;
using client::Services;
using client::ServiceWay;

// The reports of the application's lifecycle as the analytics providers receive them.
class ReportRecorder final : public client::EmptyAnalyticsService {
 public:
  struct Close {
    std::int32_t openTime, winRate, games;
  };
  struct Quit {
    std::string matchId, terrain, stage;
  };
  // Keeps every argument of the event except the unnamed string, which the recorder ignores.
  struct Trophies {
    std::string refId;
    std::int32_t currentStage;
    std::string reward;
    std::int32_t rewardAmount, total, earned, level;
    client::AnalyticsBalances balances;
  };
  // medals holds the points of the event and totalMedals the account's total, following the
  // argument order of EventLeaderboard.
  struct Board {
    std::string league;
    std::int32_t rank, medals, totalMedals;
    std::string refId;
  };
  // The answer given to IsInitialized; a test that sets it to false must set it back, since the
  // recorder serves all cases of a test.
  bool initialized = true;
  bool throwOnOpen = false;
  std::vector<client::EventAppOpen> opens;
  std::vector<Close> closes;
  std::vector<Quit> quits;
  std::vector<Trophies> trophies;
  std::vector<Board> boards;
  std::vector<std::string> exceptions;

  bool IsInitialized() override { return initialized; }
  void EventAppOpen(const client::EventAppOpen& event) override {
    // Throws before recording, so a failed opening leaves opens empty.
    if (throwOnOpen) throw std::runtime_error("the provider broke");
    opens.push_back(event);
  }
  void EventAppClose(std::int32_t openTime, std::int32_t winRate, std::int32_t games) override {
    closes.push_back({openTime, winRate, games});
  }
  void EventQuitStage(const std::string& matchId, const std::string& terrain, const std::string& stage) override {
    quits.push_back({matchId, terrain, stage});
  }
  void EventTrophyProgression(const std::string& refId, std::int32_t currentStage, const std::string& reward,
                              std::int32_t rewardAmount, std::int32_t totalTrophies, std::int32_t trophiesEarned,
                              const std::string&, std::int32_t playerLevel,
                              const client::AnalyticsBalances& balances) override {
    trophies.push_back({refId, currentStage, reward, rewardAmount, totalTrophies, trophiesEarned, playerLevel, balances});
  }
  void EventLeaderboard(const std::string& leagueId, std::int32_t userRank, std::int32_t userPoints,
                        std::int32_t totalPoints, const std::string& refId) override {
    boards.push_back({leagueId, userRank, userPoints, totalPoints, refId});
  }
  void LogException(const client::AnalyticsException& exception) override { exceptions.push_back(exception.message); }
};

// A Game over a registry of the analytics composite (with the recorder as its provider), the
// stages manager and the analytics data collector; the backend records are set per test.
class AppLifecycleReportsTest : public matchtest::SampleRunnerFixture {
 protected:
  // The order matters: the data path, the cleared statics and the service slots must be in place
  // before the Game component is created, because its start-up builds the registry from the slots.
  // The folder carries the test's name, so tests running side by side do not share saved values.
  AppLifecycleReportsTest()
      : folder(std::filesystem::temp_directory_path() /
               ("app-lifecycle-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()))) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    engine.GetDevice().persistentDataPath = folder.string();
    backend::SaveGameManager::Reset();
    Game::ResetStatics();
    Game::UseServiceSlots(std::vector<ServiceSlot>{
        {"AnalyticsService", ServiceWay::Plain,
         [this](Services& s) -> IService* {
           s.Analytics = s.CreatePlain<client::AnalyticsService>();
           // The composite only refers to the recorder, which is a member of the fixture, so Game
           // has to be destroyed while the fixture still exists.
           s.Analytics->Add(recorder);
           return s.Analytics;
         }},
        {"StagesManager", ServiceWay::Component,
         [](Services& s) -> IService* { return s.StagesManager = s.CreateComponent<client::StagesManager>(); }},
        {"AnalyticsDataCollector", ServiceWay::Plain,
         [](Services& s) -> IService* { return s.AnalyticsDataCollector = s.CreatePlain<client::AnalyticsDataCollector>(); }},
    });
    game = engine.CreateObject("Game")->AddComponent<Game>();
    // Start-up takes a few frames; the loop stops as soon as Game has started and after ten frames
    // at the latest.
    for (int i = 0; i < 10 && !game->Started(); ++i) Step();
  }
  ~AppLifecycleReportsTest() override {
    // Game goes first, and the Step carries out its destruction while the recorder and the folder
    // are still there. Only then are the slots, whose lambda captures this, and the static records
    // dropped.
    if (game) engine.Destroy(game->Owner());
    Step();
    Game::UseServiceSlots(std::nullopt);
    Game::ResetStatics();
    client::ViewAssets::Reset();
    backend::DataManagerBase::RemoveUserData();
    backend::SaveGameManager::Reset();
    engine::Logger::SetFilter(engine::LogType::Exception);
    std::filesystem::remove_all(folder);
  }

  // The numbers feed later expectations: 3 wins and 1 loss make 4 games at a 75 percent win rate,
  // and 40 medals place the player third on the board. currentArena stays arena-2 whatever the
  // trophies.
  static backend::UserData User(std::int32_t trophies) {
    backend::UserData user;
    user._id = "player-1";
    user.trophies = trophies;
    user.currentArena = "arena-2";
    user.winGames = 3;
    user.lostGames = 1;
    user.playerLevel = 6;
    user.medals = 40;
    user.gold = 120;
    user.gems = 9;
    user.summonScrolls = 2;
    user.eventTickets = 5;
    return user;
  }
  // Two arenas and the colosseum above 1000 trophies; the backend road names them and puts a
  // reward at 500 trophies in the second arena.
  void World(std::int32_t trophies) {
    // Every record is replaced on each call, so a case loop can call World again to undo what the
    // case before it removed or changed.
    backend::DataManagerBase::SetUserData(User(trophies), std::nullopt);
    auto admin = std::make_shared<backend::AdminSettingsData>();
    admin->capTrophies = 1000;
    admin->coliseumId = "arena-colosseum";
    backend::SettingsDataManager::Instance()->SetAdminSettings(admin);
    auto arenas = std::make_shared<client::Arenas>();
    arenas->List.resize(3);
    arenas->List[0].arenaID = "arena-1";
    arenas->List[1].arenaID = "arena-2";
    arenas->List[2].arenaID = "arena-colosseum";
    // These ids must match the ids in the trophy road below, since the road supplies the display
    // name: arena-2 becomes Misty Forest.
    Registry().StagesManager->Arenas = arenas;
    auto road = std::make_shared<backend::ArenasTrophyRoadData>();
    road->ArenaTrophyRoad.emplace();
    for (const auto& [id, name] : {std::pair{"arena-1", "Training Grounds"}, std::pair{"arena-2", "Misty Forest"},
                                   std::pair{"arena-colosseum", "Colosseum"}}) {
      backend::ArenaTrophyRoadData entry;
      entry.Arena.emplace();
      entry.Arena->_Id = id;
      entry.Arena->Name = name;
      entry.TrophyRoads.emplace();
      backend::TrophyRoadData step;
      step.trophyRoad.emplace();
      // The id is a character pointer, so it is turned into a string to compare text and not
      // addresses. Only arena-2 gets the 500 step, which lets a test tell from the reported number
      // whether its road was used.
      step.trophyRoad->TrophyRequirement = std::string(id) == "arena-2" ? 500 : 1200;
      entry.TrophyRoads->push_back(step);
      road->ArenaTrophyRoad->push_back(entry);
    }
    backend::TrophyRoadDataManager::Instance()->SetTrophyRoadArenaData(road);
  }
  // A global board of two rows ahead of the player's 40 medals and one behind.
  static void Board() {
    auto board = std::make_shared<backend::LeaderboardUiData>();
    board->leaderboardGlobal.emplace();
    board->leaderboardGlobal->users.emplace();
    // The player is not in the list: 90 and 41 are ahead of 40 medals and 12 is behind, which
    // gives rank 3.
    for (const auto& [id, medals] : {std::pair{"a", 90}, std::pair{"b", 41}, std::pair{"c", 12}}) {
      backend::LeaderboardUserData row;
      row._id = id;
      row.medals = medals;
      board->leaderboardGlobal->users->push_back(row);
    }
    backend::LeaderboardsDataManager::Instance()->SetLeaderboardUiData(board);
  }
  // Valid only once Game has started, which the constructor sees to.
  Services& Registry() { return *Game::Services(); }
  client::AnalyticsDataCollector& Collector() { return *Registry().AnalyticsDataCollector; }
  // Puts the collector in the state that a quit match leaves behind. The trophy and medal values
  // are changes and may be negative, as in -12 and -3.
  void QuitLastMatch(const std::string& id, std::int32_t trophies, std::int32_t medals) {
    Collector().SetUserQuittedLastMatch(true);
    Collector().SetQuittedMatchId(id);
    Collector().SetQuittedMatchTrophies(trophies);
    Collector().SetQuittedMedalsTrophies(medals);
  }
  // What the engine does when the application ends.
  void QuitApplication() {
    // Tests call this several times on one engine, once per case, and read the recorder after Run
    // returns.
    engine.Quit();
    engine.Run();
  }
  void PlayUntilActive() {
    StartRunner();
    // Gives the match up to 3600 ticks. The gameplay instance may be null in early frames, so it
    // is fetched again from the current frame on each pass.
    for (int i = 0; i < 60 * 60; ++i) {
      const sim::Gameplay* gameplay = sim::Gameplay::Instance(Frame());
      if (gameplay != nullptr && gameplay->IsActive()) return;
      Ticks(1);
    }
    FAIL() << "the sample match never became active";
  }

  std::filesystem::path folder;
  ReportRecorder recorder;
  // A reference that can be tested, so the destructor skips the destroy when the object is already
  // gone.
  engine::Ref<Game> game;
};

TEST_F(AppLifecycleReportsTest, TheAppOpeningReportsTheNextSessionAndTheArenaThenCountsIt) {
  World(320);
  // The stored count is that of past sessions: 4 stored means the opening is reported as session
  // 5, and 5 is then stored. The daily count goes from 1 to 2, and the rate-us flag is cleared.
  backend::SaveGameManager::SetSessionsCount(4);
  backend::SaveGameManager::SetSessionsInDay(1);
  backend::SaveGameManager::SetHasRateUs(true);
  // The event carries the system time, which the test cannot fix in advance, so it is bracketed by
  // a reading on either side.
  const auto before = std::chrono::system_clock::now();
  client::StartScene::OnAppOpen();
  const auto after = std::chrono::system_clock::now();
  ASSERT_EQ(recorder.opens.size(), 1u);
  EXPECT_EQ(recorder.opens[0].session, 5);
  EXPECT_EQ(recorder.opens[0].currentArena, "Misty Forest") << "the backend record's name, not the id";
  EXPECT_GE(recorder.opens[0].dateTime, before);
  EXPECT_LE(recorder.opens[0].dateTime, after);
  EXPECT_EQ(backend::SaveGameManager::GetSessionsCount(), 5);
  EXPECT_EQ(backend::SaveGameManager::GetSessionsInDay(), 2);
  EXPECT_FALSE(backend::SaveGameManager::GetHasRateUs());

  // The next opening counts on from the stored values.
  client::StartScene::OnAppOpen();
  ASSERT_EQ(recorder.opens.size(), 2u);
  EXPECT_EQ(recorder.opens[1].session, 6);
  EXPECT_EQ(backend::SaveGameManager::GetSessionsInDay(), 3);
}

// Without a user or an arena record nothing is reported or counted; a failing report is logged
// as an exception and swallowed, and the counters stay.
TEST_F(AppLifecycleReportsTest, TheAppOpeningNeedsAUserAndAnArenaRecordAndSwallowsFailures) {
  // arrange takes one needed record away after World has set them all; throws makes the provider
  // fail in its place.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool throws;
  };
  const Case cases[] = {
      {"no user", [] { backend::DataManagerBase::RemoveUserData(); }, false},
      {"no arena record", [] { backend::TrophyRoadDataManager::Instance()->SetTrophyRoadArenaData(std::make_shared<backend::ArenasTrophyRoadData>()); }, false},
      {"no arenas", [this] { Registry().StagesManager->Arenas = std::make_shared<client::Arenas>(); }, false},
      {"a provider throws", [] {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilt for each case because the previous arrange removed something. It must run before
    // arrange, or it would restore what the case takes away.
    World(320);
    backend::SaveGameManager::SetSessionsCount(4);
    backend::SaveGameManager::SetSessionsInDay(1);
    backend::SaveGameManager::SetHasRateUs(true);
    recorder.exceptions.clear();
    recorder.opens.clear();
    c.arrange();
    recorder.throwOnOpen = c.throws;
    EXPECT_NO_THROW(client::StartScene::OnAppOpen());
    recorder.throwOnOpen = false;
    EXPECT_TRUE(recorder.opens.empty());
    // Unchanged counters in the throwing case show that counting comes after the report, so a
    // failed opening is not counted.
    EXPECT_EQ(backend::SaveGameManager::GetSessionsCount(), 4);
    EXPECT_EQ(backend::SaveGameManager::GetSessionsInDay(), 1);
    EXPECT_TRUE(backend::SaveGameManager::GetHasRateUs());
    // The failure comes back through LogException to the same recorder. The first three cases log
    // nothing: a missing record is no error.
    EXPECT_EQ(recorder.exceptions, c.throws ? std::vector<std::string>{"the provider broke"} : std::vector<std::string>{});
  }
}

// A quit last match reports its trophy progression; in the colosseum also its leaderboard
// entry; a match that was not quit reports nothing.
TEST_F(AppLifecycleReportsTest, AQuitLastMatchReportsItsTrophiesAndInTheColosseumItsMedals) {
  // nextReward is the value expected in currentStage, which carries a trophy requirement and not a
  // stage index.
  struct Case {
    const char* name;
    std::int32_t trophies;
    bool quitted;
    std::int32_t nextReward;
    bool board;
  };
  // At 320 trophies the next reward is the 500 step of arena-2. At 1500, above the cap of 1000,
  // the reported 1200 cannot come from arena-2, although the user's currentArena still names it.
  const Case cases[] = {
      {"arena", 320, true, 500, false},
      {"colosseum", 1500, true, 1200, true},
      {"not quit", 1500, false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.trophies.clear();
    recorder.boards.clear();
    World(c.trophies);
    Board();
    // The collector lives as long as the Game, so the flag from the previous case would otherwise
    // make the last case report.
    Collector().SetUserQuittedLastMatch(false);
    if (c.quitted) QuitLastMatch("match-7", -12, -3);
    client::StartScene::ReportQuittedLastMatch();
    if (!c.quitted) {
      EXPECT_TRUE(recorder.trophies.empty());
      EXPECT_TRUE(recorder.boards.empty());
      continue;
    }
    ASSERT_EQ(recorder.trophies.size(), 1u);
    const auto& t = recorder.trophies[0];
    EXPECT_EQ(t.refId, "match-7");
    EXPECT_EQ(t.currentStage, c.nextReward);
    EXPECT_EQ(t.reward, "trophies");
    EXPECT_EQ(t.rewardAmount, 0);
    // The total is the account's stored trophies; the -12 is reported next to it and not added in.
    EXPECT_EQ(t.total, c.trophies);
    EXPECT_EQ(t.earned, -12);
    EXPECT_EQ(t.level, 6);
    // In order: gold, gems, summon scrolls and event tickets from the user record.
    EXPECT_EQ(t.balances, (client::AnalyticsBalances{120, 9, 2, 5}));
    // Only the case above the trophy cap sends a leaderboard entry.
    ASSERT_EQ(recorder.boards.size(), c.board ? 1u : 0u);
    if (c.board) {
      const auto& b = recorder.boards[0];
      EXPECT_EQ(b.league, "stadium1000");
      EXPECT_EQ(b.rank, 3) << "two other rows hold at least the player's medals";
      // The -3 comes from the collector, while the 40 below is the account's total from the user
      // record.
      EXPECT_EQ(b.medals, -3);
      EXPECT_EQ(b.totalMedals, 40);
      EXPECT_EQ(b.refId, "match-7");
    }
  }
}

// The app close goes with whole seconds of scaled time and the account's record, only with a
// user and initialised analytics; no match is active, so no quit stage.
TEST_F(AppLifecycleReportsTest, TheQuitReportsTheAppCloseWithAUserAndInitialisedAnalytics) {
  struct Case {
    const char* name;
    bool user;
    bool initialized;
    bool close;
  };
  const Case cases[] = {
      {"user, initialised", true, true, true},
      {"no user", false, true, false},
      {"analytics not initialised", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.closes.clear();
    recorder.quits.clear();
    // Needed in both directions: the user removed for the second case has to be back for the
    // third.
    if (c.user) {
      World(320);
    } else {
      backend::DataManagerBase::RemoveUserData();
    }
    recorder.initialized = c.initialized;
    // Scaled time runs at half speed for 20 seconds: 10 seconds of it have passed (plus start-up).
    engine.GetTime().SetTimeScale(0.5f);
    const double scaledBefore = engine.GetTime().TimeSinceStart();
    // 120 steps of 1/6 second are 20 seconds of clock time, and at half speed 10 seconds of scaled
    // time. An open time taken from the unscaled clock would be about 10 seconds too long.
    Steps(120, 1.0 / 6.0);
    engine.GetTime().SetTimeScale(1);
    const double scaled = engine.GetTime().TimeSinceStart();
    ASSERT_NEAR(scaled - scaledBefore, 10.0, 1e-3);
    QuitApplication();
    EXPECT_TRUE(Game::IsQuitting());
    // Set back only after the quit, because the close is sent during it.
    recorder.initialized = true;
    EXPECT_TRUE(recorder.quits.empty());
    ASSERT_EQ(recorder.closes.size(), c.close ? 1u : 0u);
    if (c.close) {
      // The cast drops the fraction, so the report holds whole seconds since start, start-up
      // included, and not just the 10 seconds stepped here.
      EXPECT_EQ(recorder.closes[0].openTime, static_cast<std::int32_t>(scaled));
      EXPECT_EQ(recorder.closes[0].winRate, 75);
      EXPECT_EQ(recorder.closes[0].games, 4);
    }
  }
}

// While the default runner's match is active and its record exists, the quit reports the
// match with the stage's terrain name and the stage wrapper's name; without the record, or
// once the runner is gone, nothing.
TEST_F(AppLifecycleReportsTest, TheQuitReportsTheActiveMatchWithItsTerrainAndStage) {
  World(320);
  PlayUntilActive();
  const sim::StageSettings* stage = sim::rules::StageSettingsOf(Frame());
  ASSERT_NE(stage, nullptr);
  const auto* terrain = Frame().Assets().Get<sim::TerrainSettings>(stage->Terrain);
  ASSERT_NE(terrain, nullptr);
  ASSERT_FALSE(terrain->Name.empty()) << "the sample stage's terrain is named";
  // The stage's display name comes from its authored wrapper; the sample content leaves it to the test.
  const auto* wrapper =
      sim::authoring::StageSettingsAssetExts::GetEngineAsset(stage, client::ViewAssets::For(Frame().Assets()));
  ASSERT_NE(wrapper, nullptr);
  // Written into the wrapper held by the view assets, which the quit report reads too; the
  // fixture's destructor resets those assets.
  const_cast<sim::authoring::StageSettingsAsset*>(wrapper)->Name = "Sample Crossing";

  struct Case {
    const char* name;
    bool info;
    bool quit;
  };
  // The case without a record runs first, so the match record of the second case is still set when
  // the runner is shut down below.
  const Case cases[] = {{"no match record", false, false}, {"active match", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.quits.clear();
    if (c.info) {
      auto info = std::make_shared<client::GameplayInfo>();
      info->MatchId = "match-42";
      Game::GameplayInfo() = info;
    } else {
      Game::GameplayInfo().reset();
    }
    QuitApplication();
    ASSERT_EQ(recorder.quits.size(), c.quit ? 1u : 0u);
    if (c.quit) {
      EXPECT_EQ(recorder.quits[0].matchId, "match-42");
      EXPECT_EQ(recorder.quits[0].terrain, terrain->Name);
      EXPECT_EQ(recorder.quits[0].stage, "Sample Crossing");
    }
  }

  recorder.quits.clear();
  // With match-42 still recorded, an empty quit list now shows that the runner is what was
  // missing.
  lockstep::SessionRunnerBase::ShutdownAll();
  lockstep::SessionRunnerBase::DestroyShutDown();
  QuitApplication();
  EXPECT_TRUE(recorder.quits.empty()) << "no runner, no match";
  // closes is not cleared in this test: two quits from the cases and one after the runner is gone
  // make 3.
  EXPECT_EQ(recorder.closes.size(), 3u) << "every quit reported the app close";
}

// The application hands the publisher provider the device's notification facts: the
// permission while the device's notifications are installed, and the notification that opened
// the app (the device stand-in is never opened by one).
class PublisherHooksTest : public enginetest::EngineFixture {
 protected:
  PublisherHooksTest() {
    Game::ResetStatics();
    // The slot order matters: the publisher's slot adds it to s.Analytics, which the slot before
    // it has to have set.
    Game::UseServiceSlots(std::vector<ServiceSlot>{
        {"AnalyticsService", ServiceWay::Plain,
         [](Services& s) -> IService* { return s.Analytics = s.CreatePlain<client::AnalyticsService>(); }},
        {"TelvarnService", ServiceWay::Plain,
         [this](Services& s) -> IService* {
           publisher = s.CreatePlain<client::TelvarnService>();
           s.Analytics->Add(*publisher);
           return publisher;
         }},
    });
    game = engine.CreateObject("Game")->AddComponent<Game>();
    for (int i = 0; i < 10 && !game->Started(); ++i) Step();
  }
  ~PublisherHooksTest() override {
    // The test installs a device that is local to its body and already gone here, so the pointer
    // is cleared before Game is destroyed. The permission answer is static and returns to true for
    // later tests.
    client::NotificationManager::Platform() = nullptr;
    notifications::LocalNotifications::PermissionAnswer() = true;
    if (game) engine.Destroy(game->Owner());
    Step();
    Game::UseServiceSlots(std::nullopt);
    Game::ResetStatics();
    engine::Logger::SetFilter(engine::LogType::Exception);
  }
  // Null until the publisher's slot has run, which is why the test checks it first.
  client::TelvarnService* publisher = nullptr;
  engine::Ref<Game> game;
};

TEST_F(PublisherHooksTest, TheProviderReadsTheDevicesNotificationFacts) {
  ASSERT_NE(publisher, nullptr);
  const auto& hooks = publisher->hooks;
  // All three must be set before they are called below.
  ASSERT_TRUE(hooks.notificationsEnabled && hooks.notificationId && hooks.notificationType);
  EXPECT_FALSE(hooks.notificationsEnabled()) << "no device notifications installed";
  notifications::LocalNotifications device(std::filesystem::temp_directory_path() / "publisher-hooks", clock);
  client::NotificationManager::Platform() = &device;
  // The same hook follows the answer from true to false, so it asks the device on each call and
  // keeps no copy.
  for (const bool granted : {true, false}) {
    notifications::LocalNotifications::PermissionAnswer() = granted;
    EXPECT_EQ(hooks.notificationsEnabled(), granted);
  }
  EXPECT_EQ(hooks.notificationId(), "");
  EXPECT_EQ(hooks.notificationType(), "");
  EXPECT_FALSE(hooks.osName) << "the provider's own system name";
}

}  // namespace
