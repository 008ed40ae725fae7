/*
 * Exercises a remote configuration client end to end against a loopback HTTP server, with a
 * hand-advanced clock deciding when a cached answer is too old and when a poll is due. Requests
 * progress only while a test runs frames and polls the HTTP client, so the fixture's helpers pump
 * both until a future completes or the server has counted enough requests. The tests follow values
 * from defaults through fetch to activation, then cover rejected answers, polling for listeners
 * and destruction mid-request. Request counts run from the start of each test, which is why the
 * expected totals keep growing.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/remoteconfig/RemoteConfigClient.h"
#include "tests/platform/remoteconfig/ConfigServer.h"

namespace remoteconfig {
namespace {

using testing_web::ConfigServer;

class RemoteConfigClientTest : public ::testing::Test {
 protected:
  RemoteConfigClientTest() { Make(server.Base()); }
  // Replaces the current client, so fetch status and active values start afresh while server,
  // clock and HTTP client carry on. The time source captures the fixture and reads its clock on
  // each call, which lets Advance affect a client that already exists.
  void Make(const std::string& base, double pollInterval = 30) {
    ClientSettings settings;
    settings.baseUrl = base;
    settings.pollIntervalSeconds = pollInterval;
    client = std::make_unique<RemoteConfigClient>(http, settings, [this] { return clock.Now(); }, &engine);
  }
  // Frames until the future is done (the transfer is real loopback I/O).
  template <class T>
  void Await(const web::Future<T>& future) {
    // The round limit turns a transfer that never finishes into a test failure instead of a hang.
    for (int i = 0; i < 4000 && !future.IsDone(); ++i) {
      engine.RunFrame();
      client->Step();
      http.Poll(5);
    }
    // A fatal assertion leaves only this helper; the calling test still runs on to its next line.
    ASSERT_TRUE(future.IsDone());
  }
  // Frames until the server has seen `count` requests and their answers have been taken in.
  void FramesUntilRequests(std::size_t count) {
    // The count is a total since the test began, not a number of new requests. If it is already
    // reached and nothing is in flight, the loop is skipped and just the three frames below run,
    // which is how tests show that no poll was sent. Step is not called here, so polling has to be
    // driven by the engine's frames.
    for (int i = 0; i < 4000 && (server.Requests() < count || http.InFlight() > 0); ++i) {
      engine.RunFrame();
      http.Poll(5);
    }
    for (int i = 0; i < 3; ++i) engine.RunFrame();
  }
  // An age of zero forces a real request, so tests that start with this helper have one request on
  // the server's count.
  void FetchAndActivate() {
    Await(client->FetchAsync(0));
    Await(client->ActivateAsync());
  }

  // Members are destroyed in reverse order, so the client must stay last: it goes before the HTTP
  // client, engine and clock it was built with. The clock likewise has to precede the engine
  // constructed from it.
  ConfigServer server;
  engine::ManualClock clock;
  engine::Engine engine{clock};
  web::HttpClient http;
  std::unique_ptr<RemoteConfigClient> client;
};

TEST_F(RemoteConfigClientTest, ValuesReadAsTextIntegerOrNumberWithTheServicesZeroForWhatDoesNotConvert) {
  struct Case {
    const char* key;
    Value value;
    std::string text;
    std::int64_t whole;
    double number;
  };
  // A conversion takes the whole text or gives zero: "1.5" is no integer and reads 0, while " 4"
  // fails even as a number because of its leading space. 5000000000 exceeds the 32-bit limit of
  // 4294967295 and catches narrowing. 1e300 lies outside the 64-bit integer range, so its integer
  // reading is 0.
  const Case cases[] = {
      {"text number", std::string("12"), "12", 12, 12.0},
      {"text fraction", std::string("1.5"), "1.5", 0, 1.5},
      {"letters", std::string("abc"), "abc", 0, 0.0},
      {"spaces", std::string(" 4"), " 4", 0, 0.0},
      {"whole", std::int64_t{7}, "7", 7, 7.0},
      {"beyond 32 bits", std::int64_t{5000000000}, "5000000000", 5000000000, 5e9},
      {"number", 2.5, "2.5", 0, 2.5},
      {"whole number", 3.0, "3", 3, 3.0},
      {"huge number", 1e300, "1e+300", 0, 1e300},
  };
  ValueMap defaults;
  for (const auto& c : cases) defaults[c.key] = c.value;
  client->SetDefaultsAsync(defaults);
  for (const auto& c : cases) {
    const ConfigValue value = client->GetValue(c.key);
    EXPECT_EQ(value.AsString(), c.text) << c.key;
    EXPECT_EQ(value.AsInt64(), c.whole) << c.key;
    EXPECT_DOUBLE_EQ(value.AsDouble(), c.number) << c.key;
    EXPECT_EQ(value.Source(), ValueSource::Default) << c.key;
  }
  // An unknown key yields an empty value rather than an error; the Static source is what tells it
  // apart from a default that is empty or zero.
  const ConfigValue missing = client->GetValue("missing");
  EXPECT_EQ(missing.AsString(), "");
  EXPECT_EQ(missing.AsInt64(), 0);
  EXPECT_EQ(missing.Source(), ValueSource::Static);
}

TEST_F(RemoteConfigClientTest, FetchedValuesWinOverDefaultsOnlyOnceActivated) {
  // Together with the published document this covers three cases: "a" is in both, "b" only in the
  // defaults and "c" only on the server.
  client->SetDefaultsAsync({{"a", std::int64_t{1}}, {"b", std::string("default")}});
  server.Publish(R"({"version": 3, "values": {"a": 5, "c": 0.25}})");
  EXPECT_EQ(client->LastFetchStatus(), FetchStatus::NoFetchYet);
  const auto fetch = client->FetchAsync(0);
  // No HTTP poll has run yet, so the request cannot have completed and Pending can be observed
  // reliably.
  EXPECT_EQ(client->LastFetchStatus(), FetchStatus::Pending);
  Await(fetch);
  EXPECT_EQ(client->LastFetchStatus(), FetchStatus::Success);
  EXPECT_EQ(client->GetValue("a").AsInt64(), 1) << "fetched, not yet active";

  const auto activated = client->ActivateAsync();
  // Checked without running a frame: activation completes within the call.
  ASSERT_TRUE(activated.IsDone());
  EXPECT_TRUE(activated.Get());
  EXPECT_EQ(client->GetValue("a").AsInt64(), 5);
  EXPECT_EQ(client->GetValue("a").Source(), ValueSource::Remote);
  EXPECT_EQ(client->GetValue("b").AsString(), "default") << "a key the service does not publish keeps its default";
  EXPECT_DOUBLE_EQ(client->GetValue("c").AsDouble(), 0.25);
  EXPECT_EQ(client->ActiveVersion(), 3);
  EXPECT_FALSE(client->ActivateAsync().Get()) << "activating the same values again changes nothing";
}

TEST_F(RemoteConfigClientTest, AFetchAsksTheServiceOnlyWhenTheCacheIsOlderThanTheMaximumAge) {
  Await(client->FetchAsync(60));
  EXPECT_EQ(server.Requests(), 1u);
  Await(client->FetchAsync(60));
  EXPECT_EQ(server.Requests(), 1u) << "a fetch younger than the age is used";
  // The first fetch is now 61 seconds old, just past the allowed 60, so the next call must go out.
  clock.Advance(61);
  Await(client->FetchAsync(60));
  EXPECT_EQ(server.Requests(), 2u);
  Await(client->FetchAsync(0));
  EXPECT_EQ(server.Requests(), 3u) << "age zero always asks";

  // Two fetches at once share one request.
  const auto first = client->FetchAsync(0);
  const auto second = client->FetchAsync(0);
  // Both calls come before any polling, so the first is still in flight when the second is made.
  // The total therefore rises from 3 to 4, not to 5.
  EXPECT_TRUE(first.SameJob(second));
  Await(second);
  EXPECT_EQ(server.Requests(), 4u);
}

TEST_F(RemoteConfigClientTest, ABadOrMissingAnswerFailsTheFetchAndKeepsTheActiveValues) {
  struct Case {
    const char* name;
    std::string body;
    int status;
  };
  // The brackets balance, so the text is well-formed JSON and is refused for its content or depth,
  // not for its syntax.
  const std::string deep = std::string(2000, '[') + std::string(2000, ']');
  // Most bodies would set "a" to 9, so a wrongly accepted answer shows up as 9 in place of the
  // active 1. The server error carries a valid document, which proves that the status alone is
  // enough to fail the fetch.
  const Case cases[] = {
      {"server error", R"({"version": 9, "values": {"a": 9}})", 500},
      {"not found", "", 404},
      {"not JSON", "{version", 200},
      {"a list", "[1, 2]", 200},
      {"no version", R"({"values": {"a": 9}})", 200},
      {"text version", R"({"version": "9", "values": {"a": 9}})", 200},
      {"values not an object", R"({"version": 9, "values": [1]})", 200},
      {"a nested value", R"({"version": 9, "values": {"a": {"b": 1}}})", 200},
      {"a null value", R"({"version": 9, "values": {"a": null}})", 200},
      {"deeply nested", R"({"version": 9, "values": {"a": )" + deep + "}}", 200},
      {"too large", R"({"version": 9, "values": {"a": ")" + std::string(300 * 1024, 'x') + "\"}}", 200},
  };
  server.Publish(R"({"version": 1, "values": {"a": 1}})");
  FetchAndActivate();
  ASSERT_EQ(client->GetValue("a").AsInt64(), 1);
  for (const auto& c : cases) {
    server.Publish(c.body, c.status);
    Await(client->FetchAsync(0));
    EXPECT_EQ(client->LastFetchStatus(), FetchStatus::Failure) << c.name;
    // Activating after the failure shows that the bad answer left nothing waiting to be applied.
    Await(client->ActivateAsync());
    EXPECT_EQ(client->GetValue("a").AsInt64(), 1) << c.name;
  }

  // Nobody listening at the address.
  Make("http://127.0.0.1:1");
  // Make has just built a new client, so the Failure below comes from this fetch and is not left
  // over from the loop.
  Await(client->FetchAsync(0));
  EXPECT_EQ(client->LastFetchStatus(), FetchStatus::Failure);
  // Not an address at all: a failed fetch, not an exception.
  Make("not a url");
  Await(client->FetchAsync(0));
  EXPECT_EQ(client->LastFetchStatus(), FetchStatus::Failure);
}

TEST_F(RemoteConfigClientTest, APollThatFindsANewVersionRaisesTheChangedKeysAndActivatesNothing) {
  server.Publish(R"({"version": 1, "values": {"a": 1, "b": "x", "gone": 2}})");
  FetchAndActivate();
  std::vector<ConfigUpdate> updates;
  const int id = client->AddUpdateListener([&](const ConfigUpdate& update) { updates.push_back(update); });

  clock.Advance(29);
  FramesUntilRequests(1);
  EXPECT_EQ(server.Requests(), 1u) << "no poll before the interval";

  // 29 + 1 reaches the default interval of 30 seconds exactly, and that is enough for a poll.
  clock.Advance(1);
  FramesUntilRequests(2);
  EXPECT_TRUE(updates.empty()) << "the same version is no update";

  server.Publish(R"({"version": 2, "values": {"a": 1, "b": "y", "new": 0.5}})");
  clock.Advance(30);
  FramesUntilRequests(3);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].error, ConfigUpdateError::None);
  // The vector comparison also fixes the order: the changed "b" and added "new" come before the
  // removed "gone". The unchanged "a" is not listed.
  EXPECT_EQ(updates[0].updatedKeys, (std::vector<std::string>{"b", "new", "gone"}));
  EXPECT_EQ(client->GetValue("b").AsString(), "x") << "a poll only fetches";
  Await(client->ActivateAsync());
  EXPECT_EQ(client->GetValue("b").AsString(), "y");

  // Nothing more while the version stays.
  clock.Advance(30);
  FramesUntilRequests(4);
  EXPECT_EQ(updates.size(), 1u);

  client->RemoveUpdateListener(id);
  // Ten intervals pass, so a poll that was still scheduled would raise the count above 4.
  clock.Advance(300);
  FramesUntilRequests(4);
  EXPECT_EQ(server.Requests(), 4u) << "no listener, no polls";
}

TEST_F(RemoteConfigClientTest, AFailedPollRaisesItsErrorAndChangesNoValue) {
  server.Publish(R"({"version": 1, "values": {"a": 1}})");
  FetchAndActivate();
  std::vector<ConfigUpdate> updates;
  client->AddUpdateListener([&](const ConfigUpdate& update) { updates.push_back(update); });
  struct Case {
    std::string body;
    int status;
    ConfigUpdateError error;
  };
  const Case cases[] = {
      {R"({"version": 5, "values": {"a": 5}})", 503, ConfigUpdateError::ServerError},
      {"garbage", 200, ConfigUpdateError::InvalidResponse},
  };
  // Starts at 1 for the initial fetch. The first case waits for request 2 and expects 2 - 1 = 1
  // update, the second for request 3 and 2 updates.
  std::size_t requests = 1;
  for (const auto& c : cases) {
    server.Publish(c.body, c.status);
    clock.Advance(30);
    FramesUntilRequests(++requests);
    ASSERT_EQ(updates.size(), requests - 1);
    EXPECT_EQ(updates.back().error, c.error);
    EXPECT_TRUE(updates.back().updatedKeys.empty());
  }
  Await(client->ActivateAsync());
  EXPECT_EQ(client->GetValue("a").AsInt64(), 1);
  EXPECT_STREQ(ToString(ConfigUpdateError::ServerError), "ServerError");
}

TEST_F(RemoteConfigClientTest, AClientDestroyedWithARequestInFlightIsNotCalledBack) {
  auto fetch = client->FetchAsync(0);
  // Destroyed before any polling, so the answer can only arrive once the client is gone. The loop
  // then lets the transfer end, and the future, which outlives the client, must stay unfinished.
  client.reset();
  for (int i = 0; i < 200 && http.InFlight() > 0; ++i) http.Poll(5);
  EXPECT_FALSE(fetch.IsDone());
}

}  // namespace
}  // namespace remoteconfig
