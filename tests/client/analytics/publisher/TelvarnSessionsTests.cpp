/*
 * Exercises sessions, server-sent contents, device facts and metrics against a live library and
 * the loopback collector. The business layer turns pause notices and user id changes into reports
 * to a delegate, measuring time with a millisecond counter that the tests advance by hand. Server
 * contents travel from the collector's answer through the worker to the hand-run main queue, so a
 * test waits for idle and then runs that queue before checking. The device and metrics checks need
 * no collector and compare plain values.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <thread>
#include <nlohmann/json.hpp>

#include "client/analytics/publisher/TelvarnBusinessLayer.h"
#include "client/analytics/publisher/TelvarnDefaults.h"
#include "client/analytics/publisher/TelvarnMetrics.h"
#include "tests/client/analytics/publisher/CollectorFixture.h"

namespace client::telvarn::testing {
namespace {

// Keeps the reports as texts in one list, so a test compares their order and the session lengths
// in a single check.
class RecordingDelegate : public ITelvarnBusinessLayerDelegate {
 public:
  void ReportInitEvent() override { reports.push_back("init"); }
  void ReportClientInitEvent() override { reports.push_back("client_init"); }
  void ReportSessionEvent(std::int64_t seconds) override { reports.push_back("session " + std::to_string(seconds)); }
  std::vector<std::string> reports;
};

class TelvarnSessions : public ::testing::Test {
 protected:
  TelvarnSessions()
      : folder(FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        lib(folder, collector.IngestAddress()),
        layer(*lib.telvarn, [this] { return nowMs; }) {}
  ~TelvarnSessions() override { std::filesystem::remove_all(folder); }

  // The order of these members matters: the library needs the collector's address, and the layer
  // needs the library. Destruction runs the other way, so the layer goes first and the collector
  // outlives the library that posts to it. nowMs is the layer's own clock, separate from the one
  // in the library wrapper.
  std::filesystem::path folder;
  Collector collector;
  Library lib;
  std::int64_t nowMs = 1000;
  RecordingDelegate delegate;
  TelvarnBusinessLayer layer;
};

TEST_F(TelvarnSessions, MicroSessionLengthsRoundHalfToEven) {
  struct Case {
    std::int64_t ms;
    std::int64_t seconds;
  };
  // Exact halves go to the even neighbour: 1500 ms and 2500 ms both give 2, while 3500 gives 4.
  // One millisecond past the half, as in 2501, rounds up to 3.
  const Case cases[] = {{0, 0}, {499, 0}, {500, 0}, {1500, 2}, {2500, 2}, {2501, 3}, {3500, 4}, {4499, 4}};
  for (const Case& c : cases) EXPECT_EQ(TelvarnBusinessLayer::RoundedSeconds(c.ms), c.seconds) << c.ms;

  // The first stretch runs from 1000 to 3500, so 2500 ms is reported as 2. The second in the
  // background is not counted; the next stretch runs from 4500 to 8000 and is reported as 4.
  layer.Setup(kKeys, &delegate, "u1");
  nowMs += 2500;
  layer.OnApplicationPause(true);
  nowMs += 1000;
  layer.OnApplicationPause(false);
  nowMs += 3500;
  layer.OnApplicationPause(true);
  EXPECT_EQ(delegate.reports, (std::vector<std::string>{"init", "client_init", "session 2", "session 4"}));
}

TEST_F(TelvarnSessions, MoreThanTwoMinutesAwayStartsANewSession) {
  struct Case {
    std::int64_t away;
    bool newSession;
  };
  // The limit is strict: exactly 120000 ms away resumes the old session, and one millisecond more
  // starts a new one.
  for (const Case& c : {Case{120000, false}, Case{120001, true}}) {
    SCOPED_TRACE(c.away);
    delegate.reports.clear();
    TelvarnBusinessLayer fresh(*lib.telvarn, [this] { return nowMs; });
    fresh.Setup(kKeys, &delegate, "u-" + std::to_string(c.away));
    std::string session;
    // Attached after Setup, so it misses the first session's id. The text stays empty unless the
    // return to the foreground starts another session.
    fresh.onNewSession = [&](const std::string& id) { session = id; };
    fresh.OnApplicationPause(true);
    EXPECT_FALSE(lib.telvarn->Started());
    nowMs += c.away;
    fresh.OnApplicationPause(false);
    EXPECT_TRUE(lib.telvarn->Started());
    // The pause follows set-up without the clock moving, hence "session 0" in both cases. A
    // resumed session adds no report on return, a new one repeats both init reports.
    const std::vector<std::string> expected =
        c.newSession ? std::vector<std::string>{"init", "client_init", "session 0", "init", "client_init"}
                     : std::vector<std::string>{"init", "client_init", "session 0"};
    EXPECT_EQ(delegate.reports, expected);
    EXPECT_EQ(session.size(), c.newSession ? 36u : 0u);
    // Leaves this layer in the background, which stops the shared library before the next case
    // sets up its own layer.
    fresh.OnApplicationPause(true);
  }
}

TEST_F(TelvarnSessions, UserIdChangesEndTheMicroSessionAndStartANewSession) {
  layer.SetUserId("ignored");  // before set-up
  EXPECT_TRUE(lib.Logged("SetUserId called when business layer was not setup"));
  layer.Setup(kKeys, &delegate, "");
  EXPECT_TRUE(delegate.reports.empty()) << "no session before the first user id";
  layer.OnApplicationPause(true);
  layer.OnApplicationPause(false);
  delegate.reports.clear();
  layer.SetUserId("u1");
  // This second belongs to the micro-session that began with u1. Setting the same id again must
  // not end it, so it shows up only once, as "session 1", when u2 arrives.
  nowMs += 1000;
  layer.SetUserId("u1");
  EXPECT_TRUE(lib.Logged("does not change the current userId"));
  layer.SetUserId("u2");
  // The return to the foreground started a micro-session, which the first id ends.
  EXPECT_EQ(delegate.reports,
            (std::vector<std::string>{"session 0", "init", "client_init", "session 1", "init", "client_init"}));
  EXPECT_EQ(lib.telvarn->UserId(), "u2");
}

// Set-up with a user id already counts as being in the foreground, so the first notice here is a
// repeat. The second pause must not report the session again.
TEST_F(TelvarnSessions, RepeatedForegroundAndBackgroundNoticesAreIgnored) {
  layer.Setup(kKeys, &delegate, "u1");
  layer.OnApplicationPause(false);
  EXPECT_TRUE(lib.Logged("Application already triggered into foreground event"));
  layer.OnApplicationPause(true);
  layer.OnApplicationPause(true);
  EXPECT_TRUE(lib.Logged("Application already triggered into background event"));
  EXPECT_EQ(delegate.reports, (std::vector<std::string>{"init", "client_init", "session 0"}));
}

TEST_F(TelvarnSessions, ServerContentsAreKeptPerUserAndRefreshedByClientInit) {
  lib.telvarn->Start();
  lib.telvarn->SetUserId("u1");
  std::vector<std::string> announced;
  lib.telvarn->onServerContent = [&](const UserProperty& p) { announced.push_back(p.Name + "=" + p.Value.value_or("-")); };
  // Only the first two entries are usable: the property is announced under its name, the cms entry
  // under its model with the segment as value. The others are an unknown type, a missing type, a
  // bare number and a property without a value; each is logged and skipped without spoiling the
  // rest.
  collector.answer =
      R"({"content":[{"type":"user_property","name":"a","value":"1"},{"type":"cms","model":"m","segment":"s"},)"
      R"({"type":"other"},{"name":"x"},7,{"type":"user_property","name":"bad"}]})";
  lib.telvarn->Queue("match", "{}");
  lib.TickAndWait();
  // Announcements are posted to the main thread, so nothing is seen until this runs, and it has to
  // come after the worker is idle.
  lib.main.Run();
  EXPECT_EQ(announced, (std::vector<std::string>{"a=1", "m=s"}));
  EXPECT_TRUE(lib.Logged("Unknown Telvarn server content type: other"));
  EXPECT_TRUE(lib.Logged("type field missing on Telvarn server content"));
  EXPECT_TRUE(lib.Logged("Invalid content format 7"));
  EXPECT_TRUE(lib.Logged("Invalid user property content"));

  // A client_init answer first clears the user's contents; what it does not name goes.
  announced.clear();
  collector.answer = R"({"content":[{"type":"user_property","name":"a","value":"2"}]})";
  lib.telvarn->Queue("client_init", "{}");
  // No tick is needed here: a client_init event is sent without waiting for the timer, unlike the
  // match event above.
  lib.telvarn->WaitIdle();
  lib.main.Run();
  // The user had a and m. The new answer names only a, so m is announced without a value, which
  // the callback shows as "-", and it is gone from the saved file as well.
  EXPECT_EQ(announced, (std::vector<std::string>{"a=2", "m=-"}));
  std::ifstream in(folder / "SCP.data");
  const auto saved = nlohmann::json::parse(in);
  EXPECT_EQ(saved, nlohmann::json::parse(R"({"u1":[{"type":"user_property","name":"a","value":"2"}]})"));
}

TEST_F(TelvarnSessions, TheAdvertisingIdComesFromTheNativeBridgeOnTheWorker) {
  // The lookups find the worker through the global instance, so it must be the same library that
  // WaitIdle is called on below.
  ITelvarn::SetInstance(lib.telvarn.get());
  struct Case {
    const char* tracking;
    const char* advertising;
    const char* id;
    bool enabled;
  };
  // Failures do not reach the caller as errors: unreadable tracking text counts as disabled, and
  // an answer holding only an exception gives an empty id.
  const Case cases[] = {
      {R"({"adTrackingState":"enabled","exception":""})", R"({"advertisingId":"ad-1","exception":""})", "ad-1", true},
      {R"({"adTrackingState":"disabled"})", R"({"advertisingId":""})", "", false},
      {"not json", R"({"exception":"boom"})", "", false},
  };
  for (const Case& c : cases) {
    TelvarnDefaults::SetAdvertisingIdBridge({[&] { return std::string(c.tracking); }, [&] { return std::string(c.advertising); }});
    std::optional<std::string> id;
    std::optional<bool> enabled;
    const auto caller = std::this_thread::get_id();
    std::thread::id ranOn;
    TelvarnDefaults::DeviceId([&](std::string value) {
      ranOn = std::this_thread::get_id();
      id = value;
    });
    TelvarnDefaults::AdvertisingTrackingEnabled([&](bool value) { enabled = value; });
    // The callbacks write to locals of this loop from the worker, so the wait must come before the
    // values are read and before the locals go out of scope.
    lib.telvarn->WaitIdle();
    EXPECT_EQ(id, c.id);
    EXPECT_EQ(enabled, c.enabled);
    EXPECT_NE(ranOn, caller);
  }
  // Removes the bridge, whose functions refer to the loop's variables. Without one the answer
  // comes on the calling thread, so no wait precedes the check.
  TelvarnDefaults::SetAdvertisingIdBridge({});
  std::optional<std::string> id;
  TelvarnDefaults::DeviceId([&](std::string value) { id = value; });
  EXPECT_EQ(id, "") << "unsupported: answered at once, empty";
  ITelvarn::SetInstance(nullptr);
}

TEST(TelvarnDefaults, DeviceFactsAndMetricsText) {
  EXPECT_EQ(TelvarnDefaults::Platform(), "android");
  // The offset is in minutes, and the sign covers hours and minutes together: -210 is 3 hours 30
  // behind, 345 is 5 hours 45 ahead.
  EXPECT_EQ(TelvarnDefaults::FormatTimezone(-210), "GMT-03:30");
  EXPECT_EQ(TelvarnDefaults::FormatTimezone(345), "GMT+05:45");
  EXPECT_EQ(TelvarnDefaults::FormatTimezone(0), "GMT+00:00");
  struct Language {
    const char* name;
    const char* code;
  };
  const Language languages[] = {{"English", "en"},          {"ChineseTraditional", "zh"}, {"ChineseSimplified", "zh"},
                                {"Chinese", "zh"},          {"SerboCroatian", "sr"},      {"Unknown", "--"},
                                {"", "--"},                 {"Klingon", "??"}};
  for (const Language& l : languages) EXPECT_EQ(TelvarnDefaults::LanguageCode(l.name), l.code) << l.name;
  struct Case {
    const char* id;
    const char* state;
    const char* result;
  };
  // The tracking state outweighs the id: "disabled" gives limited even with a usable id, and
  // "exception" gives error. Success needs both "enabled" and a real id, so a blank one is
  // unknown.
  const Case cases[] = {{"abc", "enabled", "success"},
                        {"00000000-0000-0000-0000-000000000000", "enabled", "unknown"},
                        {"  ", "enabled", "unknown"},
                        {"abc", "disabled", "limited"},
                        {"", "exception", "error"},
                        {"abc", "", "unknown"}};
  for (const Case& c : cases) EXPECT_EQ(TelvarnDefaults::DeviceIdResult(c.id, c.state), c.result) << c.id << c.state;

  // Both calls give three parts: a short version is padded with empty text and a fourth number is
  // dropped. Code that indexes 0 to 2 relies on this.
  EXPECT_EQ(TelvarnMetrics::VersionParts("1.2"), (std::vector<std::string>{"1", "2", ""}));
  EXPECT_EQ(TelvarnMetrics::VersionParts("1.2.3.4"), (std::vector<std::string>{"1", "2", "3"}));
  TelvarnDefaults::SetAppFacts({"com.example.game", "1.0"});
  // The 120-character tag name is there to be cut to 99. The value 1 of this event goes out as
  // 100, whereas the 10 of tech_init below goes out unchanged.
  const auto body = nlohmann::ordered_json::parse(
      TelvarnMetrics::Body("evt_http_req_status", 1, {{"status_code", "200"}, {std::string(120, 'n'), "v"}}, 1));
  const auto v = TelvarnMetrics::VersionParts(TelvarnDefaults::ClientModuleVersion());
  EXPECT_EQ(body["global"]["appId"], "osktelvarn");
  EXPECT_EQ(body["global"]["appVersion"], v[0] + "." + v[1] + "." + v[2]);
  EXPECT_EQ(body["global"]["extraTags"][0], nlohmann::ordered_json::parse(R"({"tagVal":"com.example.game","tagName":"bundleId"})"));
  EXPECT_EQ(body["events"][0]["name"], "osktelvarn.evt_http_req_status");
  EXPECT_EQ(body["events"][0]["instances"][0]["value"], 100);
  EXPECT_EQ(body["events"][0]["instances"][0]["tags"][1]["tagName"].get<std::string>().size(), 99u);
  // With an empty tag list the key is left out altogether, not written as an empty list.
  const auto untagged = nlohmann::json::parse(TelvarnMetrics::Body("tech_init", 10, {}, 1));
  EXPECT_EQ(untagged["events"][0]["instances"][0]["value"], 10);
  EXPECT_FALSE(untagged["events"][0]["instances"][0].contains("tags"));
}

}  // namespace
}  // namespace client::telvarn::testing
