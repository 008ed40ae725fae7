/*
 * Checks how each provider service turns analytics calls into SDK traffic: attribution, app
 * analytics, crash reporting and monitoring each have a fixture over the shared ProvidersTest. A
 * test calls the service, then reads what the collector stored, or the custom keys and log lines
 * the crash SDK holds. Consent has to be decided before events are expected, so most fixtures or
 * tests grant it first. For each provider one test also calls the operations it ignores and
 * expects silence. Number formatting has a test of its own, because the expected event texts
 * depend on it.
 */
#include <ctime>
#include <stdexcept>

#include "client/analytics/providers/AnalyticsFormat.h"
#include "client/analytics/providers/AppAnalyticsService.h"
#include "client/analytics/providers/AttributionService.h"
#include "client/analytics/providers/CrashReportingService.h"
#include "client/analytics/providers/MonitoringService.h"
#include "tests/client/analytics/providers/EveryOperation.h"
#include "tests/client/analytics/providers/ProvidersFixture.h"

namespace {

using providertest::CallAllBut;
using providertest::ProvidersTest;

// ---- attribution ----

class AttributionTest : public ProvidersTest {
 protected:
  // The engine owns the component; the test gets a plain pointer. The SDK is connected but not
  // initialised, so each test decides when InitAnalytics runs.
  client::AttributionService* Make() {
    auto* service = engine.CreateObject("AttributionService")->AddComponent<client::AttributionService>();
    service->UseSdk(sdks->Attribution, gate, "app.store.id");
    return service;
  }
};

TEST_F(AttributionTest, MilestonesAreAttributionEventsAndTheRestSendsNothing) {
  GrantAll();
  auto* service = Make();
  // InitAnalytics is excluded along with the milestones, so the service must still report itself
  // uninitialised afterwards.
  CallAllBut(*service, {"InitAnalytics", "StartAnalytics", "EventFirstRun", "EventFTUECompleted", "EventOnTenMatchesGoal"});
  EXPECT_TRUE(Stored("attribution").empty());
  EXPECT_FALSE(service->IsInitialized());
  service->InitAnalytics();
  EXPECT_TRUE(service->IsInitialized());
  EXPECT_TRUE(sdks->Attribution->IsInitialized());
  service->SetUserId("u9");
  service->EventFirstRun();
  service->EventFTUECompleted();
  service->EventOnTenMatchesGoal();
  const auto stored = Stored("attribution");
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].Key, "af_login");
  EXPECT_EQ(stored[1].Key, "af_tutorial_completion");
  EXPECT_EQ(stored[2].Key, "af_ten_matches_goal");
  // The user id was set before the events, and the SDK attaches it to them; the event body itself
  // stays empty.
  EXPECT_EQ(stored[0].UserId, "u9");
  EXPECT_EQ(stored[0].Event.dump(), "{}");
}

TEST_F(AttributionTest, ConversionDataBecomesTheUserAcquisitionRecordOnce) {
  GrantAll();
  struct Case {
    const char* name;
    const char* json;
    bool reported;
    client::EventUaTracker expected;
  };
  // Expected values are in the order network, ad group, ad id, campaign, click label, creative,
  // tracker name. The "every field" row shows which source wins: media_source over pid, and the
  // lookback "7d" over the deep link "dp". Without af_ad the creative becomes "Ad".
  const Case cases[] = {
      {"organic in any case", R"({"af_status":"organic","sdk_device_id":"dev1"})", true,
       {"Organic", "", "dev1", "", "", "Ad", ""}},
      {"organic network name", R"({"media_source":"ORGANIC"})", true, {"Organic", "", "", "", "", "Ad", ""}},
      {"pid only, deep link as click label", R"({"pid":"net1","af_dp":"dp1"})", true,
       {"net1", "", "", "", "dp1", "Ad", ""}},
      {"every field",
       R"({"media_source":"ms","pid":"p","af_adset":"set","campaign":"c","af_click_lookback":"7d","af_dp":"dp","af_ad":"ad1","original_url":"u"})",
       true, {"ms", "set", "", "c", "7d", "ad1", "u"}},
      {"null source falls back to pid", R"({"media_source":null,"pid":"p2"})", true, {"p2", "", "", "", "", "Ad", ""}},
      {"non-organic without a network", R"({"af_status":"Non-organic"})", false, {}},
      {"not json", "not json", false, {}},
      {"not an object", R"(["media_source","x"])", false, {}},
  };
  auto* service = Make();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the sent mark, so each row behaves like a new installation although all rows share
    // one service.
    backend::AppPreferences::DeleteKey(client::AttributionService::UaTrackerSentKey);
    recording.uaTrackers.clear();
    service->MaybeSendUaTracker(c.json);
    ASSERT_EQ(recording.uaTrackers.size(), c.reported ? 1u : 0u);
    // Input that yields no record must leave the mark unset, otherwise usable data arriving later
    // would be ignored.
    EXPECT_EQ(backend::AppPreferences::GetInt(client::AttributionService::UaTrackerSentKey), c.reported ? 1 : 0);
    if (!c.reported) continue;
    const auto& got = recording.uaTrackers[0];
    EXPECT_EQ(got.network, c.expected.network);
    EXPECT_EQ(got.adGroup, c.expected.adGroup);
    EXPECT_EQ(got.adId, c.expected.adId);
    EXPECT_EQ(got.campaign, c.expected.campaign);
    EXPECT_EQ(got.clickLabel, c.expected.clickLabel);
    EXPECT_EQ(got.creative, c.expected.creative);
    EXPECT_EQ(got.trackerName, c.expected.trackerName);
    // Once per installation: a second callback reports nothing.
    service->MaybeSendUaTracker(c.json);
    EXPECT_EQ(recording.uaTrackers.size(), 1u);
  }
}

TEST_F(AttributionTest, StartDeliversConversionDataOnTheMainThread) {
  GrantAll();
  auto* service = Make();
  service->InitAnalytics();
  service->StartAnalytics(0, 0);
  // After this the SDK has delivered its callback, but the record is still queued for the main
  // thread; the Step below runs the dispatcher and hands it over.
  sdks->Attribution->WaitIdle();
  EXPECT_TRUE(recording.uaTrackers.empty());  // waits for the dispatcher's pass
  Step();
  ASSERT_EQ(recording.uaTrackers.size(), 1u);
  EXPECT_EQ(recording.uaTrackers[0].network, "Organic");
  EXPECT_EQ(recording.uaTrackers[0].adId, sdks->Attribution->DeviceId());
  EXPECT_EQ(Stored("attribution", "start").size(), 1u);
}

TEST_F(AttributionTest, DeniedAdConsentSendsNoEventsAndNoRecord) {
  // One denied flag is enough to stop attribution, even with the other three granted.
  gate->Decide(consent::ConsentFlags{true, false, true, true});
  auto* service = Make();
  service->InitAnalytics();
  service->EventFirstRun();
  service->MaybeSendUaTracker(R"({"af_status":"Organic"})");
  EXPECT_TRUE(recording.uaTrackers.empty());
  // The mark stays absent, so the single report per installation is not used up while consent is
  // denied.
  EXPECT_FALSE(backend::AppPreferences::HasKey(client::AttributionService::UaTrackerSentKey));
  EXPECT_TRUE(Stored("attribution").empty());
}

TEST(AttributionKey, DeveloperKeyIsTwentyTwoLettersAndDigits) {
  const std::string& key = client::AttributionService::DevKey();
  EXPECT_EQ(key.size(), 22u);
  // The cast matters: isalnum has undefined behaviour for a negative char.
  for (char c : key) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) != 0);
}

// ---- app analytics ----

class AppAnalyticsTest : public ProvidersTest {
 protected:
  // Consent is granted before initialisation, and the wait lets the SDK's background start finish,
  // so test bodies begin with a ready service.
  AppAnalyticsTest() : service(sdks->AppAnalytics, sdks->CrashReport) {
    GrantAll();
    service.InitAnalytics();
    sdks->AppAnalytics->WaitIdle();
  }
  // Returns the body of the one event stored under the key. With none stored it returns an empty
  // text instead of indexing an empty vector, so the caller's comparison fails as well and the
  // test goes on.
  std::string Only(const std::string& key) {
    const auto stored = Stored("appanalytics", key);
    EXPECT_EQ(stored.size(), 1u) << key;
    return stored.empty() ? "" : stored[0].Event.dump();
  }
  client::AppAnalyticsService service;
};

TEST_F(AppAnalyticsTest, InitialisationEnablesCollectionAfterTheDependencyCheck) {
  EXPECT_TRUE(service.IsInitialized());
  EXPECT_TRUE(sdks->AppAnalytics->CollectionEnabled());
  EXPECT_TRUE(sdks->AppAnalytics->HasDefaultInstance());
  // Initialising app analytics also configures the crash SDK, which is why the service takes both.
  EXPECT_TRUE(sdks->CrashReport->UncaughtExceptionsFatal());
}

TEST_F(AppAnalyticsTest, EventsCarryTheirNamesAndTextParameters) {
  // tm_year counts from 1900 and tm_mon from 0, so month 2 is March. tm_isdst of -1 lets mktime
  // work out daylight saving. The text shows day before month and an unpadded hour: 05/03/2024
  // 9:07:02.
  std::tm local{};
  local.tm_year = 2024 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 5;
  local.tm_hour = 9;
  local.tm_min = 7;
  local.tm_sec = 2;
  local.tm_isdst = -1;
  client::EventAppOpen open;
  open.dateTime = std::chrono::system_clock::from_time_t(std::mktime(&local));
  service.EventAppOpen(open);
  EXPECT_EQ(Only("app_open"), R"({"OpenDate":"05/03/2024 9:07:02"})");

  // The second argument is the win rate and the third the games played, while the event lists them
  // the other way round. Numbers are sent as text.
  service.EventAppClose(120, 75, 4);
  EXPECT_EQ(Only("event_app_close"), R"({"OpenTime":"120","GamesPlayed":"4","WinRate":"75"})");

  // GamesPlayed and WinRate are derived: 1 win and 2 defeats make 3 games and 100 / 3 = 33.33333,
  // cut to seven significant digits. BossDefeated is not set here and is sent as "false".
  client::EventMatchEnd end;
  end.matchId = "m1";
  end.terrainName = "t";
  end.stageName = "s";
  end.waveBalance = "w";
  end.endWave = 6;
  end.reason = "Win";
  end.lives = 3;
  end.matchDuration = 200;
  end.wins = 1;
  end.defeats = 2;
  end.vsBot = true;
  service.EventFinishStage(end);
  EXPECT_EQ(Only("level_end"),
            R"({"MatchId":"m1","Terrain":"t","Stage":"s","WaveBalance":"w","EndWave":"6","Reason":"Win","Lives":"3","MatchDuration":"200","WinRate":"33.33333","GamesPlayed":"3","VsBot":"true","BossDefeated":"false"})");

  // The match id, the 7 and the card list do not appear in the event. The tiny deck level checks
  // that exponent form reaches the parameter text.
  service.EventStartStage("m2", "t", "s", "wave", false, 0.00001f, 50, 7, {"c1"});
  EXPECT_EQ(Only("level_start"),
            R"({"Terrain":"t","Stage":"s","WaveBalance":"wave","VsBot":"false","AverageDeckLevel":"1E-05","Coins":"50"})");

  // The slot number 2 is not sent. The tower and hero calls below pass false as their last
  // argument, and no event is stored for them.
  service.EventEquippedPower("equipped", "t", "s", 4, "fire", 2, true);
  EXPECT_EQ(Only("event_equipped_power"), R"({"Terrain":"t","Stage":"s","LevelCard":"4","Power":"fire"})");
  service.EventEquippedTower("equipped", "t", "s", 5, "archer", 1, false);
  service.EventEquippedHero("equipped", "t", "s", 5, "knight", false);
  EXPECT_TRUE(Stored("appanalytics", "event_equipped_tower").empty());
  EXPECT_TRUE(Stored("appanalytics", "event_equipped_hero").empty());

  // The step name itself becomes the event key, so callers must pass a valid event name.
  service.EventFTUE("event_tutorial_stage_win");
  EXPECT_EQ(Only("event_tutorial_stage_win"), "{}");
  // Sent as the number 3, not as text like the other counts in this test.
  service.EventDeckTutorial(3);
  EXPECT_EQ(Only("event_deck_tutorial"), R"({"MatchesWon":3})");
  // The player's text must not leave the device; the event records only that an opinion was sent.
  service.EventSendOpinion("my private opinion");
  EXPECT_EQ(Only("event_opinion"), "{}");
  service.EventSelectedModifier("t", "s", 2, "haste");
  EXPECT_EQ(Only("event_selected_modifier"), R"({"Terrain":"t","Stage":"s","LevelModifier":"2","Modifier":"haste"})");
  service.EventBuildTower("archer", "s", 10, 6);
  EXPECT_EQ(Only("level_end_build_tower"), R"({"Card":"archer","Stage":"s","GamesPlayed":"10","MatchWins":"6"})");
  service.EventFinishStageModifier("haste", true);
  EXPECT_EQ(Only("level_end_modifier"), R"({"Modifier":"haste","Win":"true"})");
}

TEST_F(AppAnalyticsTest, OperationsItIgnoresSendNothing) {
  CallAllBut(service, {"InitAnalytics", "SetUserId", "SetConsent", "EventAppOpen", "EventAppClose", "EventFinishStage",
                       "EventFirstRun", "EventStageDraw", "EventStartStage", "EventQuitStage", "EventReconnectStage",
                       "EventEquippedPower", "EventEquippedTower", "EventEquippedHero", "EventSelectedModifier",
                       "EventFTUE", "EventDeckTutorial", "EventFinishStageCard", "EventFinishStageModifier",
                       "EventOnTenMatchesGoal", "EventBuildTower", "EventSendOpinion"});
  EXPECT_TRUE(Stored("appanalytics").empty());
}

TEST_F(AppAnalyticsTest, ConsentMapsToTheSdkConsentTypes) {
  using appanalytics::ConsentStatus;
  using appanalytics::ConsentType;
  // Alternating values expose a mix-up between neighbouring consent types, which all-true or
  // all-false would hide.
  service.SetConsent({true, false, true, false});
  auto consent = sdks->AppAnalytics->Consent();
  EXPECT_EQ(consent.at(ConsentType::AnalyticsStorage), ConsentStatus::Granted);
  EXPECT_EQ(consent.at(ConsentType::AdStorage), ConsentStatus::Denied);
  EXPECT_EQ(consent.at(ConsentType::AdUserData), ConsentStatus::Granted);
  EXPECT_EQ(consent.at(ConsentType::AdPersonalization), ConsentStatus::Denied);
  // A default ConsentMode denies everything. The gate still grants all from the fixture, so it is
  // the SDK's own consent state that stops the event below.
  service.SetConsent({});
  for (const auto& [type, status] : sdks->AppAnalytics->Consent()) EXPECT_EQ(status, ConsentStatus::Denied);
  service.EventFirstRun();
  EXPECT_TRUE(Stored("appanalytics").empty());
}

TEST(AnalyticsFormat, NumbersAndSizes) {
  using namespace client::AnalyticsFormat;
  // General keeps seven significant digits: 1234567 still fits, while 12345678 is rounded to
  // 1.234568E+07. Small values stay plain down to 0.0001 and switch to an exponent at 0.00001.
  EXPECT_EQ(General(75.0f), "75");
  EXPECT_EQ(General(33.333332f), "33.33333");
  EXPECT_EQ(General(0.00001f), "1E-05");
  EXPECT_EQ(General(0.0001f), "0.0001");
  EXPECT_EQ(General(12345678.0f), "1.234568E+07");
  EXPECT_EQ(General(1234567.0f), "1234567");
  // Kilobytes divides by 1000, not 1024, and drops trailing zeros: 1500 gives 1.5 and 1000 gives
  // 1. Fixed2 keeps them.
  EXPECT_EQ(Kilobytes(0), "0");
  EXPECT_EQ(Kilobytes(1500), "1.5");
  EXPECT_EQ(Kilobytes(1234), "1.234");
  EXPECT_EQ(Kilobytes(1000), "1");
  EXPECT_EQ(Kilobytes(1001), "1.001");
  EXPECT_EQ(Fixed2(2.5), "2.50");
}

// ---- crash reporting ----

class CrashReportingTest : public ProvidersTest {
 protected:
  CrashReportingTest() : service(sdks->CrashReport) { GrantAll(); }
  std::string Key(const std::string& key) { return sdks->CrashReport->CustomKey(key); }
  client::CrashReportingService service;
};

TEST_F(CrashReportingTest, CustomKeysDescribePlayerSceneAndDecks) {
  service.SetUserId("u1");
  service.SetLanguage("es");
  service.EventSceneOpen("MainScene");
  // The last argument selects the prefix, P0 for true and P1 for false, and the number before it
  // is the slot: "fire", 2, true is stored as P0.Power.2.
  service.EventEquippedPower("equipped", "t", "s", 1, "fire", 2, true);
  service.EventEquippedTower("equipped", "t", "s", 1, "archer", 1, false);
  service.EventEquippedHero("equipped", "t", "s", 1, "knight", false);
  EXPECT_EQ(Key("UserID"), "u1");
  EXPECT_EQ(Key("Language"), "es");
  EXPECT_EQ(Key("SceneOpen"), "MainScene");
  EXPECT_EQ(Key("P0.Power.2"), "fire");
  EXPECT_EQ(Key("P1.Tower.1"), "archer");
  EXPECT_EQ(Key("P1.Hero"), "knight");

  // Starting a stage blanks the deck keys of both players, 8 per prefix and 16 in total, so a
  // later crash report does not show the previous match's decks.
  service.EventStartStage("m", "t", "stage1", "waves1", true, 1, 2, 3, {});
  EXPECT_EQ(Key("Stage"), "stage1");
  EXPECT_EQ(Key("Wave"), "waves1");
  const auto keys = sdks->CrashReport->CustomKeys();
  for (const char* prefix : {"P0", "P1"}) {
    for (const char* suffix : {".Power.0", ".Power.1", ".Power.2", ".Tower.0", ".Tower.1", ".Tower.2", ".Tower.3", ".Hero"}) {
      const std::string key = std::string(prefix) + suffix;
      // The keys must exist with an empty value, not be missing; at() would throw for a missing
      // one.
      ASSERT_TRUE(keys.count(key) == 1) << key;
      EXPECT_EQ(keys.at(key), "") << key;
    }
  }
  service.EventFinishStage({});
  EXPECT_EQ(Key("Stage"), "");
  EXPECT_EQ(Key("Wave"), "");
}

TEST_F(CrashReportingTest, NetworkRequestLines) {
  struct Case {
    const char* url;
    std::int64_t status;
    std::uint64_t bytes;
    std::int64_t ms;
    const char* line;
  };
  // A line has path with query, status, size and duration, without host or method. For the first
  // row 1500 bytes become 1.5 kb, and a URL without a path is shown as "/".
  const Case cases[] = {
      {"https://api.example/user/get?id=3", 200, 1500, 35, "/user/get?id=3 - 200 - 1.5 kb (35 ms)"},
      {"http://h/x", 404, 0, 7, "/x - 404 - 0 kb (7 ms)"},
      {"http://h/y", 500, 1234, 1, "/y - 500 - 1.234 kb (1 ms)"},
      {"http://h", 200, 1000, 2, "/ - 200 - 1 kb (2 ms)"},
  };
  for (const Case& c : cases) {
    service.LogNetworkRequest(c.url, "POST", c.ms, c.status, c.bytes);
    EXPECT_EQ(sdks->CrashReport->LogLines().back(), c.line);
  }
}

TEST_F(CrashReportingTest, DeviceFactsAtAppOpenAndTheirFailure) {
  // The readers are free disk, total memory and free memory, in bytes. A GB is 2^30 here: 6 << 29
  // is 3.00 GB and 1 << 28 is 0.25 GB.
  service.SetDeviceReaders({[] { return std::int64_t{3} << 30; }, [] { return std::int64_t{6} << 29; },
                            [] { return std::int64_t{1} << 28; }});
  enginetest::LogCapture log;
  service.EventAppOpen({});
  EXPECT_EQ(Key("FreeDiskSpace"), "3.00 GB");
  EXPECT_EQ(Key("RAM.Total"), "3.00 GB");
  EXPECT_EQ(Key("RAM.Free"), "0.25 GB");
  EXPECT_EQ(log.Count(engine::LogType::Log, "FreeDiskSpace = 3.00 GB, RAM.Total = 3.00 GB, RAM.Free = 0.25 GB"), 1);

  // A failing disk reader must not break app opening. Its exception is caught and reported, and
  // FreeDiskSpace keeps the value from the first call.
  service.SetDeviceReaders({[]() -> std::int64_t { throw std::runtime_error("no statfs"); },
                            [] { return std::int64_t{1}; }, [] { return std::int64_t{1}; }});
  service.EventAppOpen({});
  EXPECT_EQ(Key("FreeDiskSpace"), "3.00 GB");
  const auto reports = Stored("crashreport", "exception");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].Event["message"], "no statfs");
}

TEST_F(CrashReportingTest, LogsAndNonFatalReports) {
  service.Log("hello");
  service.LogError("bad thing");
  service.LogException({"std::logic_error", "broken", ""});
  const auto logs = Stored("crashreport", "log");
  // Errors and exceptions are stored twice, as a log line and as a non-fatal report, while Log
  // adds only a line. Hence three logs but two reports.
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0].Event["message"], "hello");
  EXPECT_EQ(logs[1].Event["message"], "bad thing");
  EXPECT_EQ(logs[2].Event["message"], "broken");
  const auto reports = Stored("crashreport", "exception");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0].Event["message"], "bad thing");
  EXPECT_EQ(reports[1].Event["type"], "std::logic_error");
}

TEST_F(CrashReportingTest, OperationsItIgnoresSendAndSetNothing) {
  CallAllBut(service, {"SetUserId", "SetLanguage", "EventAppOpen", "EventStartStage", "EventFinishStage",
                       "EventEquippedPower", "EventEquippedTower", "EventEquippedHero", "EventSceneOpen",
                       "LogException", "LogError", "Log", "LogNetworkRequest"});
  EXPECT_TRUE(Stored("crashreport").empty());
  EXPECT_TRUE(sdks->CrashReport->CustomKeys().empty());
  EXPECT_TRUE(service.IsInitialized());
}

// ---- monitoring ----

class MonitoringTest : public ProvidersTest {
 protected:
  MonitoringTest() : service(sdks->Monitoring) { GrantAll(); }
  client::MonitoringService service;
};

TEST_F(MonitoringTest, StartsWithTheRegistryAndReportsLogsAndExceptions) {
  // Lines logged before the start are dropped, not queued: this one is missing from the three logs
  // counted at the end.
  service.Log("before start");
  EXPECT_TRUE(Stored("monitoring").empty());
  // An empty registry is enough, because the test needs Initialize only to start the SDK.
  struct Provider : client::IServiceProvider {
    [[nodiscard]] std::size_t ServiceCount() const override { return 0; }
    [[nodiscard]] client::IService* ServiceAt(std::size_t) const override { return nullptr; }
  } provider;
  service.Initialize(provider);
  service.SetUserId("u5");
  service.Log("info line");
  service.LogError("error line");
  service.LogException({"std::runtime_error", "handled", ""});
  service.LogOnlyOnMonitoring("purchase failed");
  const auto logs = Stored("monitoring", "log");
  // The handled exception is not among these; it is stored under a key of its own.
  ASSERT_EQ(logs.size(), 3u);
  EXPECT_EQ(logs[0].UserId, "u5");
  EXPECT_EQ(logs[0].Event.dump(), R"({"level":"info","message":"info line","properties":{}})");
  EXPECT_EQ(logs[1].Event["level"], "error");
  EXPECT_EQ(logs[2].Event["message"], "purchase failed");
  const auto exceptions = Stored("monitoring", "handled_exception");
  ASSERT_EQ(exceptions.size(), 1u);
  EXPECT_EQ(exceptions[0].Event["message"], "handled");
}

TEST_F(MonitoringTest, OperationsItIgnoresSendNothing) {
  // The SDK is started first, so that silence shows the service ignoring the calls and not an SDK
  // that drops everything.
  sdks->Monitoring->Start();
  CallAllBut(service, {"SetUserId", "LogException", "LogError", "Log"});
  EXPECT_TRUE(Stored("monitoring").empty());
  EXPECT_TRUE(service.IsInitialized());
}

}  // namespace
