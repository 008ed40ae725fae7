/*
 * Runs the complete client against servers on the loopback address and drives it with JSON scripts
 * of waits, taps and screenshots. Most tests first run the first-start script to create a guest
 * account, mark the tutorial as finished on the backend and then start the client again on the
 * same stored data. They judge a run by its result, its report file, its screenshots and the
 * requests the backend logged. The last test adds an analytics collector and checks the events
 * that reached it.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "client/analytics/publisher/EnvironmentsDefinition.h"
#include "client/analytics/publisher/Telvarn.h"
#include "client/app/ClientRun.h"
#include "client/backend/DataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/WebRequests.h"
#include "client/backend/WebRequestsDataProvider.h"
#include "platform/engine/CredentialStore.h"
#include "platform/engine/Preferences.h"
#include "services/analytics/Collector.h"
#include "services/backend/BackendServer.h"
#include "services/identity/IdentityServer.h"
#include "tests/client/app/LoopbackClientFixture.h"
#include "tests/support/AnalyticsContract.h"
#include "tests/support/TestIdentity.h"

namespace {

namespace fs = std::filesystem;

class EndToEndTests : public testsupport::LoopbackClientTest {};

// The road of a new player: loading view, guest sign-in, terms, then the tutorial match. The frame
// number of a "wait" step is an upper limit for the path to appear, whereas a "frames" step runs
// that many frames. Later tests run this script just to obtain an account, so a change here
// affects them too.
constexpr const char* FirstStart = R"([
  {"step": "wait", "path": "StartScene/LoadingView", "frames": 120},
  {"step": "expectText", "path": "StartScene/LoadingView/Status", "text": "Loading"},
  {"step": "screenshot", "file": "loading"},
  {"step": "wait", "path": "StartScene/PopUps/UserAccessView/Guest", "frames": 1200},
  {"step": "frames", "frames": 30},
  {"step": "expectText", "path": "StartScene/PopUps/UserAccessView/Guest", "text": "Play as guest"},
  {"step": "screenshot", "file": "sign-in-chooser"},
  {"step": "tap", "path": "StartScene/PopUps/UserAccessView/Guest"},
  {"step": "wait", "path": "StartScene/PopUps/TermsAndConditionsView/Accept", "frames": 1200},
  {"step": "screenshot", "file": "terms"},
  {"step": "tap", "path": "StartScene/PopUps/TermsAndConditionsView/Accept"},
  {"step": "wait", "path": "MatchLoadingScene/View/MatchLoadingView/Content/Local/Name", "frames": 600},
  {"step": "frames", "frames": 180},
  {"step": "screenshot", "file": "after-terms"}
])";

TEST_F(EndToEndTests, AFirstStartSignsANewGuestUpAndReachesTheTutorialRequest) {
  const auto result = client::RunClient(Options("first", FirstStart));
  // A script step that fails makes the exit status non-zero. The run's report is then streamed
  // into the message, since it tells more than the status alone.
  ASSERT_EQ(result.exitStatus, 0) << std::ifstream(folder / "first-report.json").rdbuf();
  EXPECT_TRUE(result.signedIn);
  EXPECT_EQ(Requests("users/new-user-guest"), 1);
  EXPECT_EQ(result.matchScene, "sample") << "the start scene starts the training arena's tutorial match";
  // The terms were accepted: one settings update.
  EXPECT_EQ(result.settingsUpdatesSent, 1);
  EXPECT_EQ(Requests("settings/edit"), 1);
  EXPECT_TRUE(fs::exists(folder / "shots-first" / "terms.png"));
  // The backend names new accounts, so the name stays; the terms are kept accepted.
  const auto settings = Settings();
  EXPECT_TRUE(settings.acceptedTerms);
  EXPECT_EQ(settings.userName.value_or(""), "Player");
}

// Both gates are tested by the same script, with only the expected title exchanged. After the
// title has appeared the script runs 600 more frames, which gives a client that wrongly went on
// the time to leave the start scene or set up a match.
TEST_F(EndToEndTests, EitherGateEndsTheRoadBehindItsMessage) {
  struct Gate {
    const char* name;
    const char* key;
    const char* value;
    const char* title;
  };
  for (const Gate gate : {Gate{"maintenance", "maintenance_mode", "Back at six", "Maintenance"},
                          Gate{"update", "game_latest_version", "9.0.0", "Update available"}}) {
    SCOPED_TRACE(gate.name);
    server->SetRemoteConfigValue(gate.key, gate.value);
    // The version is bumped after the value is written, as a live configuration change would be.
    server->BumpRemoteConfigVersion();
    const std::string script = std::string(R"([
      {"step": "wait", "path": "Game/GenericMessageView/Content/Title", "frames": 1200},
      {"step": "expectText", "path": "Game/GenericMessageView/Content/Title", "text": ")") + gate.title + R"("},
      {"step": "frames", "frames": 600},
      {"step": "screenshot", "file": "gate"}
    ])";
    // The gate's name is also the name of the run, so each pass writes its own report and does not
    // overwrite the other's.
    const auto result = client::RunClient(Options(gate.name, script));
    ASSERT_EQ(result.exitStatus, 0) << std::ifstream(folder / (std::string(gate.name) + "-report.json")).rdbuf();
    EXPECT_EQ(result.lastScene, "StartScene");
    EXPECT_EQ(result.matchScene, "") << "the road ended behind the message";
    // The gate is opened again before the next pass; with maintenance still on, the update pass
    // could meet the wrong title. The key is compared as a std::string, because comparing two
    // const char pointers would compare addresses and not text.
    server->SetRemoteConfigValue(gate.key, gate.key == std::string("maintenance_mode") ? "" : "0.1.0");
  }
}

TEST_F(EndToEndTests, ARefusedSignInShowsTheConnectionBoxAndARetryReachesTheMainScene) {
  ASSERT_EQ(client::RunClient(Options("first", FirstStart)).exitStatus, 0);
  FinishTutorial();
  // The next log-in with the stored session fails once, as with a backend that went away: the
  // session is kept, and the retry logs in with it.
  server->FailRoute("users/login-by-player-id", 503);
  // The reaction is tied to the logged 503: as soon as the backend has logged the failed log-in,
  // the route is set back to normal. That makes exactly one log-in fail, however long the client
  // takes to reach it, and the retry meets a working route.
  onLine = {{"users/login-by-player-id 503", [this] { server->FailRoute("users/login-by-player-id", 0); }}};
  // The guest button is tapped again after the box, yet no second account may appear. The request
  // counts below prove it: one log-in refused with 503, one answered with 200, and a single guest
  // sign-up left over from the first start.
  const auto result = client::RunClient(Options("retry", R"([
    {"step": "wait", "path": "Game/GenericMessageView/Content/OkButton", "frames": 1200},
    {"step": "expectText", "path": "Game/GenericMessageView/Content/Title", "text": "Connection error"},
    {"step": "frames", "frames": 30},
    {"step": "screenshot", "file": "connection-box"},
    {"step": "tap", "path": "Game/GenericMessageView/Content/OkButton"},
    {"step": "wait", "path": "StartScene/PopUps/UserAccessView/Guest", "frames": 1200},
    {"step": "screenshot", "file": "sign-in-chooser"},
    {"step": "tap", "path": "StartScene/PopUps/UserAccessView/Guest"},
    {"step": "wait", "path": "MainScene/Menu/Views/Home/Battle", "frames": 2400},
    {"step": "screenshot", "file": "main"}
  ])"));
  ASSERT_EQ(result.exitStatus, 0) << std::ifstream(folder / "retry-report.json").rdbuf();
  EXPECT_EQ(result.lastScene, "MainScene");
  EXPECT_EQ(Requests("users/login-by-player-id 503"), 1);
  EXPECT_EQ(Requests("users/login-by-player-id 200"), 1) << "the retry's";
  EXPECT_EQ(Requests("users/new-user-guest 200"), 1) << "the first start's alone: a failure that is no refused session keeps the token";
}

TEST_F(EndToEndTests, APlayerWithTheTutorialDoneGoesFromLoadingToTheMainSceneSendingNoSettings) {
  ASSERT_EQ(client::RunClient(Options("first", FirstStart)).exitStatus, 0);
  // The player finishes the tutorial (as the match would report it).
  FinishTutorial();
  // The first start also signed up a guest and edited the settings. Dropping its requests lets the
  // zero counts below speak of the second run alone.
  ForgetRequests();

  const auto result = client::RunClient(Options("second", R"([
    {"step": "wait", "path": "StartScene/LoadingView", "frames": 120},
    {"step": "expectText", "path": "StartScene/LoadingView/Status", "text": "Loading"},
    {"step": "wait", "path": "StartScene/PopUps/UserAccessView/Guest", "frames": 1200},
    {"step": "screenshot", "file": "sign-in-chooser"},
    {"step": "tap", "path": "StartScene/PopUps/UserAccessView/Guest"},
    {"step": "wait", "path": "MainScene/Menu/Views/Home/Battle", "frames": 2400},
    {"step": "expectText", "path": "MainScene/Menu/Views/Home/Battle/Label", "text": "Battle"},
    {"step": "frames", "frames": 30},
    {"step": "screenshot", "file": "main"}
  ])"));
  ASSERT_EQ(result.exitStatus, 0) << std::ifstream(folder / "second-report.json").rdbuf();
  EXPECT_EQ(result.lastScene, "MainScene");
  EXPECT_TRUE(fs::exists(folder / "shots-second" / "main.png"));
  // An empty match scene shows that the finished tutorial is not started again.
  EXPECT_EQ(result.matchScene, "");
  EXPECT_EQ(result.settingsUpdatesSent, 0);
  EXPECT_EQ(Requests("settings/edit"), 0);
  // The stored session signs in again at the start, which also loads the admin settings and the
  // user actions the main scene's load needs.
  EXPECT_EQ(Requests("users/login-by-player-id 200"), 1);
  EXPECT_EQ(Requests("users/new-user-guest"), 0);
}

// After the tutorial the training arena is a versus-bot arena: the battle button starts the bot
// match after the forced-bot delay (1 or 2 s), unless the cancel button abandons it first.
TEST_F(EndToEndTests, TheMainScenesBattleButtonStartsTheDelayedBotMatchUnlessCancelled) {
  ASSERT_EQ(client::RunClient(Options("first", FirstStart)).exitStatus, 0);
  FinishTutorial();
  // The steps shared by both runs, without the enclosing brackets and with a comma at the end.
  // Each run puts its own steps behind them and closes the array.
  const std::string toMain = R"(
    {"step": "wait", "path": "StartScene/PopUps/UserAccessView/Guest", "frames": 1200},
    {"step": "tap", "path": "StartScene/PopUps/UserAccessView/Guest"},
    {"step": "wait", "path": "MainScene/Menu/Views/Home/Battle", "frames": 2400},
    {"step": "frames", "frames": 30},)";

  // Cancelling comes 30 frames after the tap, while the delayed start is still pending. The run
  // then waits 240 frames more. The second run uses the same 240 frames and does get its match, so
  // a missing match here is due to the cancel and not to a wait that was too short.
  const auto cancelled = client::RunClient(Options("cancel", "[" + toMain + R"(
    {"step": "tap", "path": "MainScene/Menu/Views/Home/Battle"},
    {"step": "frames", "frames": 30},
    {"step": "tap", "path": "MainScene/Menu/Views/Home/Cancel"},
    {"step": "frames", "frames": 240}
  ])"));
  ASSERT_EQ(cancelled.exitStatus, 0) << std::ifstream(folder / "cancel-report.json").rdbuf();
  EXPECT_EQ(cancelled.lastScene, "MainScene");
  EXPECT_EQ(cancelled.matchScene, "") << "no bot match was set up";

  const auto started = client::RunClient(Options("battle", "[" + toMain + R"(
    {"step": "tap", "path": "MainScene/Menu/Views/Home/Battle"},
    {"step": "frames", "frames": 240}
  ])"));
  ASSERT_EQ(started.exitStatus, 0) << std::ifstream(folder / "battle-report.json").rdbuf();
  EXPECT_EQ(started.matchScene, "sample");
  // The last scene alone would not show whether the match loading scene had been passed, so the
  // whole list of loaded scenes is searched.
  EXPECT_NE(std::find(started.loadedScenes.begin(), started.loadedScenes.end(), "MatchLoadingScene"), started.loadedScenes.end())
      << "the main scene was left for the stage";
}

// The match screen as a person meets it: after the battle button's delayed bot match starts, the
// stage scene loads behind the versus screen and plays the match against the bot under the HUD. A
// tap on a free holder opens its quick menu and two taps on its first offer build the tower;
// between waves the wave-modifier picker offers its options and the first one is picked; a card
// dragged from the hand onto a creep's path is cast; at the end the result screen comes up, and its
// button returns to the main scene. The backend holds the match as finished.
TEST_F(EndToEndTests, TheBattleButtonsBotMatchIsPlayedThroughTheHudToTheResultScreenAndBack) {
  ASSERT_EQ(client::RunClient(Options("first", FirstStart)).exitStatus, 0);
  FinishTutorial();
  ForgetRequests();
  // The holder and the card are reached by screen position instead of by path, so these numbers
  // depend on the stage's layout, the camera and the window size. The drag starts at (50, 75) and
  // moves by (175, 195), ending at (225, 270). Its "hold" keeps the pointer down until the
  // "release" step, which lets the screenshot between them show the card in mid-drag. The long
  // limits on the picker and the result screen leave room for the waves to be played.
  const auto played = client::RunClient(Options("bot-match", R"([
    {"step": "wait", "path": "StartScene/PopUps/UserAccessView/Guest", "frames": 1200},
    {"step": "tap", "path": "StartScene/PopUps/UserAccessView/Guest"},
    {"step": "wait", "path": "MainScene/Menu/Views/Home/Battle", "frames": 2400},
    {"step": "frames", "frames": 30},
    {"step": "tap", "path": "MainScene/Menu/Views/Home/Battle"},
    {"step": "wait", "path": "GameScene/LocalMatchRunner", "frames": 2400},
    {"step": "screenshot", "file": "stage-behind-versus"},
    {"step": "frames", "frames": 1200},
    {"step": "screenshot", "file": "stage-playing"},
    {"step": "tapAt", "x": 92, "y": 347},
    {"step": "wait", "path": "QuickMenu/Canvas/Container/Tower0", "frames": 60},
    {"step": "frames", "frames": 20},
    {"step": "screenshot", "file": "stage-quick-menu"},
    {"step": "tap", "path": "QuickMenu/Canvas/Container/Tower0"},
    {"step": "frames", "frames": 5},
    {"step": "tap", "path": "QuickMenu/Canvas/Container/Tower0"},
    {"step": "frames", "frames": 60},
    {"step": "screenshot", "file": "stage-tower-built"},
    {"step": "wait", "path": "GameUI/WaveModifierPicker/Panel/Options/Option0", "frames": 12000},
    {"step": "frames", "frames": 90},
    {"step": "screenshot", "file": "stage-picker"},
    {"step": "tap", "path": "GameUI/WaveModifierPicker/Panel/Options/Option0"},
    {"step": "frames", "frames": 5},
    {"step": "tap", "path": "GameUI/WaveModifierPicker/Panel/Options/Option0"},
    {"step": "frames", "frames": 60},
    {"step": "screenshot", "file": "stage-picked"},
    {"step": "frames", "frames": 600},
    {"step": "dragAt", "x": 50, "y": 75, "dx": 175, "dy": 195, "frames": 20, "hold": true},
    {"step": "screenshot", "file": "stage-card-dragged"},
    {"step": "release"},
    {"step": "frames", "frames": 30},
    {"step": "screenshot", "file": "stage-card-cast"},
    {"step": "wait", "path": "GameUI/ResultScreen/ExitHolder/Exit", "frames": 30000},
    {"step": "frames", "frames": 120},
    {"step": "screenshot", "file": "stage-result"},
    {"step": "tap", "path": "GameUI/ResultScreen/ExitHolder/Exit"},
    {"step": "wait", "path": "MainScene/Menu/Views/Home/Battle", "frames": 2400}
  ])"));
  std::ifstream reportFile(folder / "bot-match-report.json");
  // Exceptions are switched off for parsing, so a missing or broken report gives a discarded value
  // instead of ending the test here. The exit status is then still checked, and the later look for
  // "match" fails cleanly.
  const nlohmann::json report = nlohmann::json::parse(reportFile, nullptr, false);
  ASSERT_EQ(played.exitStatus, 0) << report.dump(1);
  EXPECT_EQ(played.matchScene, "sample");
  EXPECT_EQ(played.lastScene, "MainScene") << "the result screen's button leads back";
  EXPECT_NE(std::find(played.loadedScenes.begin(), played.loadedScenes.end(), "GameScene"), played.loadedScenes.end())
      << "the HUD scene loads with the stage";
  // The sound log proves events that a screenshot cannot: a wave became ready, a tower was built
  // and the prebattle music played, each on its expected bus.
  for (const char* heard : {" play Wave_Ready bus=Global", " play Tower_Build bus=Local", " song terrain_meadow_prebattle bus=Music"}) {
    EXPECT_NE(played.soundLog.find(heard), std::string::npos) << heard << "\n" << played.soundLog;
  }
  const fs::path shots = folder / "shots-bot-match";
  for (const char* shot : {"stage-playing", "stage-quick-menu", "stage-tower-built", "stage-card-dragged", "stage-picker", "stage-result"}) {
    EXPECT_TRUE(fs::exists(shots / (std::string(shot) + ".png"))) << shot;
  }
  // The requests were forgotten after the first start, so the tutorial match it set up is not part
  // of these two counts.
  EXPECT_EQ(Requests("matches/new-or-update-game 200"), 1) << "the start report";
  EXPECT_EQ(Requests("matches/finish-game 200"), 1) << "the end report, once";
  // This has to be fatal: on a constant JSON value, reading a key that is absent is not allowed,
  // and the comparison below reads three.
  ASSERT_TRUE(report.contains("match") && report["match"].is_object()) << report.dump(1);
  EXPECT_EQ(report["match"]["resultScreenWinner"], report["match"]["winner"]) << "the result screen shows the verified winner";
}

// The same bot match with the analytics collector in this process: every report arrives, and
// every stored event of the publisher library conforms to the contract of its kind.
TEST_F(EndToEndTests, TheBotMatchsAnalyticsReachTheCollectorAsTheContractDescribes) {
  services::CollectorOptions collectorOptions;
  collectorOptions.Log = [](const std::string&) {};
  services::Collector collector(collectorOptions);
  // The collector picks its port at the start, so the address given to the client can only be put
  // together afterwards.
  const int collectorPort = collector.Start();
  ASSERT_GT(collectorPort, 0);
  const std::string address = "http://127.0.0.1:" + std::to_string(collectorPort);
  // Takes the options by value and returns the changed copy, so it can be wrapped around the
  // Options call of either run.
  const auto withAnalytics = [&](client::ClientOptions options) {
    options.analytics = address;
    return options;
  };
  // The first start reports to the collector as well. Its events are stored beside those of the
  // match run, and the contract check below covers both.
  ASSERT_EQ(client::RunClient(withAnalytics(Options("first", FirstStart))).exitStatus, 0);
  FinishTutorial();
  // A shorter road through the match than in the test before: no tower and no card, only the
  // picker, the result screen and the way back. The "pause" step near the end takes the
  // application through a pause before it closes.
  const auto played = client::RunClient(withAnalytics(Options("analytics-match", R"([
    {"step": "wait", "path": "StartScene/PopUps/UserAccessView/Guest", "frames": 1200},
    {"step": "tap", "path": "StartScene/PopUps/UserAccessView/Guest"},
    {"step": "wait", "path": "MainScene/Menu/Views/Home/Battle", "frames": 2400},
    {"step": "frames", "frames": 30},
    {"step": "tap", "path": "MainScene/Menu/Views/Home/Battle"},
    {"step": "wait", "path": "GameScene/LocalMatchRunner", "frames": 2400},
    {"step": "wait", "path": "GameUI/WaveModifierPicker/Panel/Options/Option0", "frames": 12000},
    {"step": "frames", "frames": 90},
    {"step": "tap", "path": "GameUI/WaveModifierPicker/Panel/Options/Option0"},
    {"step": "frames", "frames": 5},
    {"step": "tap", "path": "GameUI/WaveModifierPicker/Panel/Options/Option0"},
    {"step": "wait", "path": "GameUI/ResultScreen/ExitHolder/Exit", "frames": 30000},
    {"step": "frames", "frames": 60},
    {"step": "tap", "path": "GameUI/ResultScreen/ExitHolder/Exit"},
    {"step": "wait", "path": "MainScene/Menu/Views/Home/Battle", "frames": 2400},
    {"step": "pause", "frames": 30},
    {"step": "frames", "frames": 30}
  ])")));
  ASSERT_EQ(played.exitStatus, 0);
  // What the run left queued goes with the next start of the library on the same folder, as it
  // would with the next start of the application.
  {
    client::telvarn::TelvarnSettings settings;
    // The same data folder as the client's, because that is where the unsent events are queued;
    // any other folder would give an empty queue and a check that proves nothing.
    settings.dataFolder = folder / "data";
    settings.ingestionAddress = address + "/ingest";
    settings.metricsAddress = address + "/metrics";
    // With the timer off, sending happens only in the Tick calls below, so the test decides when a
    // batch goes out.
    settings.automaticTimer = false;
    client::telvarn::Telvarn library(settings);
    library.Setup(*client::telvarn::EnvironmentsDefinition::GetEnvironmentProperties("production"));
    library.SetUserId(UserId());
    library.Start();
    // One round sends and then waits until the library is idle, so the count is read after the
    // answer and not during a request. Twenty rounds are the limit; events that still remain fail
    // the check below instead of looping forever.
    for (int send = 0; send < 20 && library.QueueStore().Count() > 0; ++send) {
      library.Tick();
      library.WaitIdle();
    }
    EXPECT_EQ(library.QueueStore().Count(), 0u) << "every queued event was taken";
    library.Stop();
  }
  const auto contract = testcontract::AnalyticsContract();
  std::set<std::string> kinds;
  for (const auto& stored : collector.Stored("publisher")) {
    kinds.insert(stored.Key);
    SCOPED_TRACE(stored.Line());
    // The transport adds each event's creation time and age.
    for (const auto& fault : testcontract::Violations(contract, stored.Key, stored.Event, {"timestamp", "event_age"})) {
      ADD_FAILURE() << fault;
    }
    EXPECT_FALSE(stored.SessionId.empty());
  }
  // The contract check passes trivially for a kind that never arrived, so the presence of the
  // important kinds is checked separately.
  for (const char* kind : {"init", "client_init", "match", "wave", "session"}) {
    EXPECT_TRUE(kinds.contains(kind)) << kind;
  }
  const auto match = collector.Stored("publisher", "match");
  // Exactly one match event is expected, although the first start had set up a tutorial match too.
  // The check is fatal because the lines below read the first element.
  ASSERT_EQ(match.size(), 1u);
  // The default given to value() is the very answer the checks reject, an empty string or "None",
  // so an absent field fails like an unset one.
  EXPECT_EQ(match[0].Event.value("stage", ""), "sample");
  EXPECT_NE(match[0].Event.value("terrain", ""), "");
  EXPECT_NE(match[0].Event.value("hero", "None"), "None") << "the local deck's hero";
  EXPECT_EQ(match[0].UserId, UserId());
  collector.Stop();
}

}  // namespace
