#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/backend/DataManager.h"
#include "client/backend/MatchRecords.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/WebRequests.h"
#include "client/backend/WebRequestsDataProvider.h"
#include "platform/engine/CredentialStore.h"
#include "platform/engine/Preferences.h"
#include "services/analytics/Collector.h"
#include "services/rooms/RoomServer.h"
#include "tests/support/Process.h"

#include <sqlite3.h>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;

// Wins each account is given before its match: 420 trophies put it in the first arena that
// matches players, with a win rate of 100.
constexpr int PreparationWins = 14;

// The matchmaking's wait for an opponent, in engine seconds: at four times real time the two
// clients, started side by side, have 10 s of wall time to meet, whatever else the machine runs.
constexpr int BotTimeoutSeconds = 40;

// Signs a guest up and accepts the terms; the first match would be the tutorial's.
constexpr const char* FirstStart = R"([
  {"step": "wait", "path": "StartScene/PopUps/UserAccessView/Guest", "frames": 1800},
  {"step": "tap", "path": "StartScene/PopUps/UserAccessView/Guest"},
  {"step": "wait", "path": "StartScene/PopUps/TermsAndConditionsView/Accept", "frames": 1800},
  {"step": "tap", "path": "StartScene/PopUps/TermsAndConditionsView/Accept"},
  {"step": "wait", "path": "MatchLoadingScene/View/MatchLoadingView/Content/Local/Name", "frames": 1800},
  {"step": "frames", "frames": 60}
])";

// Signs in, waits `frames` more, taps the battle button, waits for the stage scene (the match was
// found) and for the result screen's button after the match, takes a screenshot of the screen,
// taps the button and waits for the main scene.
std::string PlayOneMatch(int frames) {
  return R"([
  {"step": "wait", "path": "StartScene/PopUps/UserAccessView/Guest", "frames": 1800},
  {"step": "tap", "path": "StartScene/PopUps/UserAccessView/Guest"},
  {"step": "wait", "path": "MainScene/Menu/Views/Home/Battle", "frames": 3600},
  {"step": "frames", "frames": )" + std::to_string(30 + frames) + R"(},
  {"step": "tap", "path": "MainScene/Menu/Views/Home/Battle"},
  {"step": "wait", "path": "GameScene/Map", "frames": 3600},
  {"step": "wait", "path": "GameUI/ResultScreen/ExitHolder/Exit", "frames": 24000},
  {"step": "frames", "frames": 240},
  {"step": "screenshot", "file": "result"},
  {"step": "tap", "path": "GameUI/ResultScreen/ExitHolder/Exit"},
  {"step": "wait", "path": "MainScene/Menu/Views/Home/Battle", "frames": 3600}
])";
}

// The publisher library's queue file as a killed client left it: per event its kind, creation
// time in milliseconds and members.
struct QueuedEvent {
  std::string type;
  std::int64_t createdMs = 0;
  json members;
};
std::vector<QueuedEvent> QueueFile(const fs::path& file) {
  std::vector<QueuedEvent> events;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << file;
    return events;
  }
  sqlite3_stmt* rows = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT type, json, time_created FROM events ORDER BY position", -1, &rows, nullptr) == SQLITE_OK) {
    while (sqlite3_step(rows) == SQLITE_ROW) {
      QueuedEvent event;
      event.type = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
      event.members = json::parse(reinterpret_cast<const char*>(sqlite3_column_text(rows, 1)), nullptr, false);
      event.createdMs = sqlite3_column_int64(rows, 2) / 10000;
      events.push_back(std::move(event));
    }
  } else {
    ADD_FAILURE() << sqlite3_errmsg(db);
  }
  sqlite3_finalize(rows);
  sqlite3_close(db);
  return events;
}

// How often the collector stored that queued event: its kind, creation time and every member.
int TimesStored(const std::vector<services::StoredEvent>& stored, const QueuedEvent& queued) {
  int times = 0;
  for (const auto& event : stored) {
    if (event.Key != queued.type || event.Event.value("timestamp", std::int64_t{-1}) != queued.createdMs) continue;
    bool same = queued.members.is_object();
    for (const auto& [member, value] : queued.members.items()) same = same && event.Event.contains(member) && json(event.Event[member]) == value;
    times += same ? 1 : 0;
  }
  return times;
}

// The loopback services as processes on free ports (the room server optionally in this process,
// for its test hooks) and the clients, each with its own data folder, under one folder per test.
class MatchEndToEndTests : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(BATTLE_TEST_OUTPUT_DIR) / "match-e2e" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(folder);
    fs::create_directories(folder);
    identity = std::make_unique<testsupport::Process>(
        BATTLE_IDENTITY_BINARY,
        std::vector<std::string>{"--port", "0", "--db", (folder / "identity.sqlite").string(), "--key", (folder / "identity.key").string()},
        folder / "identity");
    identityPort = identity->FirstLine();
    ASSERT_FALSE(identityPort.empty()) << identity->Errors();
    backend = std::make_unique<testsupport::Process>(
        BATTLE_BACKEND_BINARY,
        std::vector<std::string>{"--port", "0", "--db", (folder / "backend.sqlite").string(), "--identity-key",
                                 (folder / "identity.key.pub").string(), "--content", ContentWithBotTimeout(BotTimeoutSeconds).string()},
        folder / "backend");
    backendPort = backend->FirstLine();
    ASSERT_FALSE(backendPort.empty()) << backend->Errors();
    backend::WebRequestsDataProvider::URL_BASE() = "http://127.0.0.1:" + backendPort + "/";
  }
  void TearDown() override {
    clients.clear();
    if (roomServer) roomServer->Stop();
    rooms.reset();
    backend.reset();
    identity.reset();
  }

  // The project's content with the remote configuration's matchmaking time-out changed: links to
  // everything but content/backend/remote-config.json.
  fs::path ContentWithBotTimeout(int seconds) const {
    const fs::path source = fs::path(BATTLE_SOURCE_DIR) / "content";
    const fs::path content = folder / "content";
    fs::create_directories(content / "backend");
    for (const auto& entry : fs::directory_iterator(source)) {
      if (entry.path().filename() != "backend") fs::create_symlink(entry.path(), content / entry.path().filename());
    }
    for (const auto& entry : fs::directory_iterator(source / "backend")) {
      if (entry.path().filename() != "remote-config.json") fs::create_symlink(entry.path(), content / "backend" / entry.path().filename());
    }
    std::ifstream in(source / "backend" / "remote-config.json");
    json config = json::parse(in);
    config["remoteConfig"]["values"]["matchmaking_bot_timeout"] = seconds;
    std::ofstream(content / "backend" / "remote-config.json") << config.dump(2);
    return content;
  }

  // battle-rooms with the relay's delay and jitter.
  void StartRooms() {
    rooms = std::make_unique<testsupport::Process>(BATTLE_ROOMS_BINARY,
                                           std::vector<std::string>{"--port", "0", "--relay-delay", "30", "--relay-jitter", "20"},
                                           folder / "rooms");
    roomsPort = rooms->FirstLine();
    ASSERT_FALSE(roomsPort.empty()) << rooms->Errors();
  }
  // The room server in this process, for the hooks its options hold.
  void StartRoomsHere(rooms::RoomOptions options) {
    options.RelayDelayMs = 30;
    options.RelayJitterMs = 20;
    rooms::ServerOptions server;
    server.Rooms = options;
    roomServer = std::make_unique<rooms::RoomServer>(server);
    const int port = roomServer->StartThread(0);
    ASSERT_GT(port, 0);
    roomsPort = std::to_string(port);
  }

  std::vector<std::string> ClientArgs(const std::string& name, const std::string& script, const std::string& scriptText) {
    const fs::path scriptFile = folder / (name + "-" + script + ".json");
    std::ofstream(scriptFile) << scriptText;
    std::vector<std::string> args = {"--backend", "http://127.0.0.1:" + backendPort, "--identity", "http://127.0.0.1:" + identityPort,
                                     "--data", (folder / name).string(), "--frames", "1",
                                     "--screenshots", (folder / (name + "-" + script + "-shots")).string(),
                                     "--script", scriptFile.string(), "--report", ReportFile(name, script).string()};
    if (!roomsPort.empty()) args.insert(args.end(), {"--rooms", "127.0.0.1:" + roomsPort});
    return args;
  }
  fs::path ReportFile(const std::string& name, const std::string& script) const { return folder / (name + "-" + script + "-report.json"); }
  testsupport::Process& Client(const std::string& name, const std::string& script, const std::string& scriptText,
                       std::vector<std::string> extra = {}) {
    auto args = ClientArgs(name, script, scriptText);
    args.insert(args.end(), extra.begin(), extra.end());
    clients.push_back(std::make_unique<testsupport::Process>(BATTLE_CLIENT_BINARY, std::move(args), folder / (name + "-" + script)));
    return *clients.back();
  }
  // A client playing sample-towers.json at four times real time. Two started side by side would
  // both find no room and make one each: the second taps the battle button 10 s of engine time
  // later, and so joins the first's room.
  testsupport::Process& Player(const std::string& name, bool second = false) {
    return Client(name, "match", PlayOneMatch(second ? 600 : 0),
                  {"--commands", std::string(BATTLE_SOURCE_DIR) + "/tools/battle/scripts/sample-towers.json", "--time-scale", "4",
                   "--match-shots", "10"});
  }
  json Report(const std::string& name, const std::string& script) const {
    std::ifstream in(ReportFile(name, script));
    if (!in) return nullptr;
    return json::parse(in, nullptr, false);
  }

  // Each account signed up by its own client (at once, side by side), then prepared through the
  // backend's web API: the tutorial done and PreparationWins won matches.
  void PrepareAccounts(const std::vector<std::string>& names) {
    std::vector<testsupport::Process*> starts;
    for (const auto& name : names) starts.push_back(&Client(name, "first", FirstStart));
    for (std::size_t i = 0; i < names.size(); ++i) {
      ASSERT_EQ(starts[i]->Wait(180s), 0) << names[i] << ": " << Report(names[i], "first").dump() << starts[i]->Errors();
    }
    for (const auto& name : names) {
      const std::string token = Token(name), user = UserId(name);
      ASSERT_FALSE(token.empty()) << name;
      backend::WebRequestsDataProvider provider;
      auto current = provider.GetUserSettings(backend::RoutesUrl::USER_SETTINGS_GET, token, user);
      ASSERT_TRUE(backend::WebRequests::PollUntilDone(current));
      ASSERT_TRUE(current.Get().userSettings && current.Get().userSettings->settings) << name;
      backend::UserSettingsData settings = *current.Get().userSettings->settings;
      settings.tutorialStageCompleted = 1;
      auto edit = provider.SetUserSettings(backend::RoutesUrl::SETTINGS_PUT_EDIT, token, settings);
      ASSERT_TRUE(backend::WebRequests::PollUntilDone(edit));
      ASSERT_EQ(edit.Get().status, backend::ResultType::Success);
      for (int i = 0; i < PreparationWins; ++i) {
        const std::string id = "preparation-" + std::to_string(i);
        auto start = provider.StartNewMatch(backend::RoutesUrl::MATCH_POST_NEW_MATCH, id, user, {}, "arena-1", true, 0, 0, "TROPHYROAD",
                                            std::nullopt, std::nullopt, token);
        ASSERT_TRUE(backend::WebRequests::PollUntilDone(start));
        ASSERT_EQ(start.Get().status, backend::ResultType::Success) << name << " " << id;
        backend::EndMatchData won;
        won.userId = user;
        won.idPhoton = id;
        won.win = "true";
        auto end = provider.EndMatch(backend::RoutesUrl::MATCH_POST_END_MATCH, won, token);
        ASSERT_TRUE(backend::WebRequests::PollUntilDone(end));
        ASSERT_EQ(end.Get().status, backend::ResultType::Success) << name << " " << id;
      }
    }
  }
  std::string Token(const std::string& name) const {
    return engine::CredentialStore(folder / name / backend::DataManagerBase::CredentialsFileName).Get(backend::DataManagerBase::TokenKey).value_or("");
  }
  std::string UserId(const std::string& name) const {
    return engine::Preferences(folder / name / "preferences.json").GetString(backend::DataManagerBase::CachedUserIdKey);
  }
  // The matches the backend counts for the player: won and lost.
  int GamesPlayed(const std::string& name) {
    backend::WebRequestsDataProvider provider;
    auto current = provider.GetUserSettings(backend::RoutesUrl::USER_SETTINGS_GET, Token(name), UserId(name));
    EXPECT_TRUE(backend::WebRequests::PollUntilDone(current));
    const auto& container = current.Get().userSettings;
    if (!container || !container->userData) return -1;
    return container->userData->totalGames();
  }
  // Whether the backend holds the match as finished for the player: a second end report is refused.
  bool Finished(const std::string& name, const std::string& matchId) {
    backend::WebRequestsDataProvider provider;
    backend::EndMatchData again;
    again.userId = UserId(name);
    again.idPhoton = matchId;
    again.win = "false";
    auto end = provider.EndMatch(backend::RoutesUrl::MATCH_POST_END_MATCH, again, Token(name));
    EXPECT_TRUE(backend::WebRequests::PollUntilDone(end));
    return end.Get().status != backend::ResultType::Success && end.Get().error.code == backend::ErrorCode::ValidationError;
  }
  // Waits until the client's match has run `seconds` of match time (its match screenshots).
  bool MatchReached(const std::string& name, int seconds, std::chrono::seconds limit) {
    const fs::path shot = folder / (name + "-match-shots") / ("match-" + std::to_string(seconds) + "s.png");
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!fs::exists(shot)) {
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(100ms);
    }
    return true;
  }

  // Whether the client's screens (the numbered screenshots) show the start scene after a stage
  // scene, within `limit`.
  bool BackAtTheStartScene(const std::string& name, std::chrono::seconds limit) const {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      std::vector<std::pair<int, std::string>> screens;
      std::error_code ec;
      for (const auto& entry : fs::directory_iterator(folder / (name + "-match-shots"), ec)) {
        const std::string file = entry.path().filename().string();
        const auto dash = file.find('-');
        if (dash == std::string::npos || file.rfind("match-", 0) == 0 || file[0] == '.') continue;
        screens.emplace_back(std::stoi(file.substr(0, dash)), file.substr(dash + 1));
      }
      std::sort(screens.begin(), screens.end());
      bool inStage = false;
      for (const auto& [number, screen] : screens) {
        inStage = inStage || screen.rfind("onslaught", 0) == 0 || screen.rfind("sample", 0) == 0;
        if (inStage && screen.rfind("StartScene", 0) == 0) return true;
      }
      if (std::chrono::steady_clock::now() >= until) return false;
      std::this_thread::sleep_for(200ms);
    }
  }

  fs::path folder;
  std::unique_ptr<testsupport::Process> identity, backend, rooms;
  std::unique_ptr<rooms::RoomServer> roomServer;
  std::string identityPort, backendPort, roomsPort;
  std::vector<std::unique_ptr<testsupport::Process>> clients;
};

// The match of both reports: the same configuration, the same winner and lives, and every tick
// both verified with the same checksum.
void ExpectSameMatch(const json& a, const json& b) {
  ASSERT_TRUE(a.is_object() && b.is_object());
  EXPECT_EQ(a["matchId"], b["matchId"]);
  EXPECT_NE(a["slot"], b["slot"]);
  EXPECT_EQ(a["config"], b["config"]);
  EXPECT_GT(a["endTick"].get<int>(), 0);
  EXPECT_EQ(a["endTick"], b["endTick"]);
  EXPECT_EQ(a["winner"], b["winner"]);
  EXPECT_EQ(a["lives"], b["lives"]);
  const json& ca = a["checksums"];
  const json& cb = b["checksums"];
  const std::size_t common = std::min(ca.size(), cb.size());
  EXPECT_GE(common, a["endTick"].get<std::size_t>());
  for (std::size_t i = 0; i < common; ++i) {
    ASSERT_EQ(ca[i][0], static_cast<int>(i + 1));
    ASSERT_EQ(ca[i], cb[i]) << "tick " << i + 1;
  }
}

TEST_F(MatchEndToEndTests, TwoClientsAreMatchedPlayTheScriptOverTheRelayAndAgreeOnEveryVerifiedTick) {
  StartRooms();
  PrepareAccounts({"ann", "bob"});
  testsupport::Process& ann = Player("ann");
  testsupport::Process& bob = Player("bob", true);
  EXPECT_EQ(ann.Wait(300s), 0) << Report("ann", "match").dump() << ann.Errors();
  EXPECT_EQ(bob.Wait(300s), 0) << Report("bob", "match").dump() << bob.Errors();
  const json a = Report("ann", "match")["match"];
  const json b = Report("bob", "match")["match"];
  ExpectSameMatch(a, b);
  EXPECT_EQ(a["resultScreenWinner"], a["winner"]) << "both result screens show the verified winner";
  EXPECT_EQ(b["resultScreenWinner"], a["winner"]);
  for (const std::string name : {"ann", "bob"}) {
    EXPECT_EQ(GamesPlayed(name), PreparationWins + 1) << name << ": one finished match more";
    EXPECT_TRUE(Finished(name, a["matchId"])) << name;
  }
}

TEST_F(MatchEndToEndTests, ALoneClientPlaysTheBotAfterTheTimeOut) {
  StartRooms();
  PrepareAccounts({"ann"});
  testsupport::Process& ann = Player("ann");
  EXPECT_EQ(ann.Wait(300s), 0) << Report("ann", "match").dump() << ann.Errors();
  const json a = Report("ann", "match")["match"];
  ASSERT_TRUE(a.is_object());
  EXPECT_EQ(a["slot"], 0);
  EXPECT_GT(a["endTick"].get<int>(), 0);
  EXPECT_EQ(a["checksums"].size(), a["checksums"].back()[0].get<std::size_t>()) << "every tick from the first";
  EXPECT_EQ(GamesPlayed("ann"), PreparationWins + 1);
}

TEST_F(MatchEndToEndTests, AClientKilledMidMatchLeavesTheOtherToFinish) {
  StartRooms();
  PrepareAccounts({"ann", "bob"});
  testsupport::Process& ann = Player("ann");
  testsupport::Process& bob = Player("bob", true);
  ASSERT_TRUE(MatchReached("bob", 30, 180s)) << bob.Errors();
  const pid_t pid = bob.Pid();
  ASSERT_GT(pid, 0);
  EXPECT_EQ(bob.Stop(SIGKILL), -1);
  EXPECT_EQ(ann.Wait(300s), 0) << Report("ann", "match").dump() << ann.Errors();
  const json a = Report("ann", "match")["match"];
  ASSERT_TRUE(a.is_object());
  EXPECT_GT(a["endTick"].get<int>(), 0) << "the relay plays the gone slot's inputs empty";
  EXPECT_EQ(GamesPlayed("ann"), PreparationWins + 1);
}

// The relay cuts slot 1's link on its tick 1800, after both players are ready. The other client,
// slot 0, finishes first; the cut one, whose script waits for the main scene in vain, is back at the
// start scene (its screen after the stage's) and is then stopped.
TEST_F(MatchEndToEndTests, ALinkCutByTheServerEndsThatClientAtTheStartSceneAndTheOtherFinishes) {
  rooms::RoomOptions options;
  options.CutLinkTick = 1800;
  options.CutLinkSlot = 1;
  StartRoomsHere(options);
  PrepareAccounts({"ann", "bob"});
  std::map<std::string, testsupport::Process*> players{{"ann", &Player("ann")}, {"bob", &Player("bob", true)}};
  std::string finisher;
  const auto until = std::chrono::steady_clock::now() + 300s;
  while (finisher.empty() && std::chrono::steady_clock::now() < until) {
    for (auto& [name, process] : players) {
      if (process->Ended()) finisher = name;
    }
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_FALSE(finisher.empty()) << "a client finished";
  const std::string cut = finisher == "ann" ? "bob" : "ann";
  const json report = Report(finisher, "match");
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["exitStatus"], 0) << report.dump();
  EXPECT_EQ(report["match"]["slot"], 0);
  EXPECT_GT(report["match"]["endTick"].get<int>(), 0);
  // The cut client's screens after the stage's: the start scene again, once its link is back.
  EXPECT_TRUE(BackAtTheStartScene(cut, 120s)) << cut;
  players[cut]->Stop(SIGKILL);
}

// The collector is down while the client plays; the client is killed mid-match and started again
// with the collector up: every event the killed run had queued arrives, an event that was in
// flight at most twice.
TEST_F(MatchEndToEndTests, AnalyticsQueuedWhileTheCollectorIsDownArriveAfterAKillAndARestart) {
  services::CollectorOptions options;
  options.Log = [](const std::string&) {};
  services::Collector collector(options);
  const int port = collector.Start();
  ASSERT_GT(port, 0);
  collector.SetDown(true);
  const std::string analytics = "http://127.0.0.1:" + std::to_string(port);
  StartRooms();
  PrepareAccounts({"ann"});
  testsupport::Process& ann =
      Client("ann", "match", PlayOneMatch(0), {"--analytics", analytics, "--time-scale", "4", "--match-shots", "10"});
  ASSERT_TRUE(MatchReached("ann", 30, 180s)) << ann.Errors();
  EXPECT_EQ(ann.Stop(SIGKILL), -1);
  const std::vector<QueuedEvent> queued = QueueFile(folder / "ann" / "Telvarn.data");
  ASSERT_FALSE(queued.empty());
  std::set<std::string> kinds;
  for (const auto& event : queued) kinds.insert(event.type);
  for (const char* kind : {"init", "client_init"}) EXPECT_TRUE(kinds.contains(kind)) << kind;
  EXPECT_EQ(collector.Stored("publisher").size(), 0u) << "nothing got through while the collector was down";

  collector.SetDown(false);
  testsupport::Process& again = Client("ann", "again", R"([
    {"step": "wait", "path": "StartScene/PopUps/UserAccessView/Guest", "frames": 1800},
    {"step": "tap", "path": "StartScene/PopUps/UserAccessView/Guest"},
    {"step": "wait", "path": "MainScene/Menu/Views/Home/Battle", "frames": 3600},
    {"step": "frames", "frames": 216000}
  ])",
                                       {"--analytics", analytics, "--time-scale", "1"});
  const auto until = std::chrono::steady_clock::now() + 120s;
  std::size_t missing = queued.size();
  while (missing > 0 && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(500ms);
    const auto stored = collector.Stored("publisher");
    missing = static_cast<std::size_t>(
        std::count_if(queued.begin(), queued.end(), [&](const QueuedEvent& event) { return TimesStored(stored, event) == 0; }));
  }
  again.Stop(SIGKILL);
  const auto stored = collector.Stored("publisher");
  for (const auto& event : queued) {
    const int times = TimesStored(stored, event);
    EXPECT_GE(times, 1) << event.type << " " << event.members.dump();
    EXPECT_LE(times, 2) << event.type << " " << event.members.dump();
  }
  collector.Stop();
}

TEST_F(MatchEndToEndTests, AScriptStepNamingAMissingPathFailsWithItsIndex) {
  testsupport::Process& client = Client("ann", "missing", R"([
    {"step": "frames", "frames": 10},
    {"step": "wait", "path": "StartScene/NoSuchView", "frames": 60}
  ])");
  EXPECT_EQ(client.Wait(120s), 1) << client.Errors();
  const json report = Report("ann", "missing");
  ASSERT_TRUE(report.is_object());
  ASSERT_EQ(report["steps"].size(), 2u);
  EXPECT_EQ(report["steps"][1]["result"], "failed");
  EXPECT_NE(report["steps"][1]["message"].get<std::string>().find("step 1"), std::string::npos) << report.dump();
  EXPECT_TRUE(report["match"].is_null());
}

}  // namespace
