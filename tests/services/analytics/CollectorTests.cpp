/*
 * Tests the analytics collector over real HTTP, first inside the test process and then as the
 * battle-analytics executable. A post to one of its routes is checked, split into events and
 * written both to a database and to a file of JSON lines; the tests compare the two and make sure
 * that refused posts reach neither. The fixture prepares options but starts nothing: a test calls
 * Begin, or runs the executable and puts its port into the fixture, and the posting helpers then
 * work the same way for both.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <nettle/base64.h>
#include <nettle/hmac.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/analytics/Collector.h"
#include "tests/services/backend/RawClient.h"
#include "tests/support/Process.h"

namespace {

namespace fs = std::filesystem;
using backend_tests::RawClient;
using Json = nlohmann::json;
using std::chrono::milliseconds;

// The fixture hands these two to the collector explicitly. They differ from the build's default
// keys, which the executable uses when no key is given on its command line.
constexpr const char* ApiKey = "11111111-2222-3333-4444-555555555555";
constexpr const char* HmacKey = "66666666-7777-8888-9999-000000000000";

// Returns an empty folder that exists. The process id keeps parallel test runs apart and the
// counter keeps calls within one process apart.
fs::path FreshFolder() {
  static std::atomic<int> count{0};
  const fs::path folder = fs::temp_directory_path() / ("battle-analytics-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

// What the library sends as "checksum": Base64(HMAC-SHA1(body, key)).
std::string Sign(const std::string& body, const std::string& key = HmacKey) {
  hmac_sha1_ctx context;
  hmac_sha1_set_key(&context, key.size(), reinterpret_cast<const std::uint8_t*>(key.data()));
  hmac_sha1_update(&context, body.size(), reinterpret_cast<const std::uint8_t*>(body.data()));
  std::uint8_t digest[SHA1_DIGEST_SIZE];
  hmac_sha1_digest(&context, SHA1_DIGEST_SIZE, digest);
  // A SHA-1 digest has 20 bytes, which become 28 Base64 characters including the padding.
  // base64_encode_raw writes no terminator, so the extra zeroed byte is what ends the string.
  char text[BASE64_ENCODE_RAW_LENGTH(SHA1_DIGEST_SIZE) + 1] = {};
  base64_encode_raw(text, SHA1_DIGEST_SIZE, digest);
  return text;
}

// Holds three events under two names: two of match and one of tutorial_funnel. Many counts below
// are multiples of that three. The fields of the first event are not in alphabetical order, so
// storing it as sent can be told from storing it sorted.
const std::string Package =
    R"({"global_parameters":{"timestamp":63900000000000,"arena":"a1","player_level":3,"user_id":"u-1","session_id":"s-1"},)"
    R"("events":{"match":[{"timestamp":63899999999000,"event_age":1000,"match_id":"m1"},{"timestamp":2,"event_age":0}],)"
    R"("tutorial_funnel":[{"timestamp":3,"event_age":0,"complementary":false,"step":"intro"}]}})";

// Returns the lines without their newlines. A file that cannot be opened gives an empty list, the
// same as a file with nothing in it.
std::vector<std::string> Lines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Prepares options for one collector on its own folder. Nothing runs until Begin, so a test can
// still change an option, as the checksum test does with the key, or leave the in-process
// collector out and start the executable.
class CollectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = FreshFolder();
    options.DbPath = (folder / "analytics.db").string();
    options.JsonlPath = (folder / "analytics.jsonl").string();
    options.ApiKey = ApiKey;
    options.HmacKey = HmacKey;
    // Few workers and short waits, so a client that holds its connection would show.
    options.Connections.Workers = 4;
    options.Connections.ReadTime = milliseconds(1000);
    options.Connections.RequestTime = milliseconds(2000);
    options.Log = [](const std::string&) {};
  }
  void TearDown() override {
    // The collector goes first so that it has let go of the database and the line file before
    // their folder is deleted.
    collector.reset();
    fs::remove_all(folder);
  }
  // Options are passed when the collector is made, so changes to the field after this call do not
  // reach it.
  void Begin() {
    collector = std::make_unique<services::Collector>(options);
    port = collector->Start();
  }

  httplib::Result Post(const std::string& path, const std::string& body, httplib::Headers headers,
                       const std::string& type = "text/plain; charset=utf-8") {
    // Each post has a client and a connection of its own, so several threads can call this at once
    // and no kept connection affects the next post.
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client.Post(path.c_str(), headers, body, type.c_str());
  }
  httplib::Result Ingest(const std::string& body) {
    // Signs the same bytes that are sent. The checksum covers the exact text, so one added space
    // would make it invalid.
    return Post("/ingest", body, {{"Accept", "application/json"}, {"apikey", ApiKey}, {"checksum", Sign(body)}});
  }
  httplib::Result Call(const std::string& source, const Json& body) {
    // The SDK routes ask for the apikey but for no checksum.
    return Post("/sdk/" + source, body.dump(), {{"apikey", ApiKey}}, "application/json");
  }
  // Gives 0 when no answer came at all, so a failed connection never looks like an HTTP status.
  static int Status(const httplib::Result& result) { return result ? result->status : 0; }

  fs::path folder;
  services::CollectorOptions options;
  std::unique_ptr<services::Collector> collector;
  // Set by Begin, or by a test from the first line the executable prints.
  int port = 0;
};

TEST_F(CollectorTest, ValidPackageIsStoredPerEventAndEchoedAsLines) {
  Begin();
  const auto answer = Ingest(Package);
  ASSERT_EQ(Status(answer), 200);
  EXPECT_EQ(Json::parse(answer->body), Json::parse(R"({"content":[]})"));

  const auto stored = collector->Stored("publisher");
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].Key, "match");
  EXPECT_EQ(stored[0].Event.dump(), R"({"timestamp":63899999999000,"event_age":1000,"match_id":"m1"})");  // as sent
  EXPECT_EQ(stored[2].Key, "tutorial_funnel");
  // The package's global parameters are not stored once but repeated with each of its events, so
  // an event can be read on its own.
  for (const auto& event : stored) {
    EXPECT_EQ(event.UserId, "u-1");
    EXPECT_EQ(event.SessionId, "s-1");
    EXPECT_EQ(event.Global.value("arena", ""), "a1");
    EXPECT_EQ(event.Time.size(), 24u) << event.Time;  // 2026-12-30T21:35:46.917Z
    EXPECT_EQ(event.Time.back(), 'Z');
  }
  EXPECT_EQ(collector->Stored("publisher", "match").size(), 2u);
  // Counts posts to the ingest route, not the events in them: one package, three events.
  EXPECT_EQ(collector->PackageCount(), 1u);

  const auto lines = Lines(options.JsonlPath);
  ASSERT_EQ(lines.size(), 3u);
  const Json first = Json::parse(lines[0]);
  EXPECT_EQ(first["source"], "publisher");
  EXPECT_EQ(first["key"], "match");
  EXPECT_EQ(first["user_id"], "u-1");
  EXPECT_EQ(first["session_id"], "s-1");
  EXPECT_EQ(first["event"]["match_id"], "m1");
  // Both stores carry the same time string, so the line is not stamped a second time when it is
  // written.
  EXPECT_EQ(first["time"], stored[0].Time);
  // Neither key reaches the line file.
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(ApiKey), std::string::npos);
    EXPECT_EQ(line.find(HmacKey), std::string::npos);
  }
}

TEST_F(CollectorTest, PendingAndMissingIdsAreStoredEmpty) {
  Begin();
  // The user id is null and the session id is left out; the two are treated alike, and neither is
  // a reason to refuse the package.
  const std::string body = R"({"global_parameters":{"timestamp":1,"user_id":null},"events":{"init":[{"timestamp":1,"event_age":0}]}})";
  ASSERT_EQ(Status(Ingest(body)), 200);
  const auto stored = collector->Stored("publisher", "init");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].UserId, "");
  EXPECT_EQ(stored[0].SessionId, "");
}

TEST_F(CollectorTest, ServerContentsAreAnswered) {
  Begin();
  const Json contents = Json::parse(R"([{"type":"user_property","name":"segment","value":"b"}])");
  collector->SetServerContents(contents);
  const auto listed = Ingest(Package);
  ASSERT_EQ(Status(listed), 200);
  // A list is wrapped in an object under "content" before it is sent.
  EXPECT_EQ(Json::parse(listed->body), (Json{{"content", contents}}));
  // Anything that is not a list is answered as it stands, for answers the library cannot read.
  collector->SetServerContents(Json{{"content", "not a list"}});
  const auto odd = Ingest(Package);
  ASSERT_EQ(Status(odd), 200);
  EXPECT_EQ(Json::parse(odd->body)["content"], "not a list");
}

// The checksum is standard Base64 of HMAC-SHA1, checked against a published vector: the body
// below passes the checksum and only then fails as not being a package.
TEST_F(CollectorTest, ChecksumIsBase64OfHmacSha1) {
  // Has to be set before Begin, since the collector takes its options there.
  options.HmacKey = "key";
  Begin();
  const std::string fox = "The quick brown fox jumps over the lazy dog";
  const auto signedRight = Post("/ingest", fox, {{"apikey", ApiKey}, {"checksum", "3nybhbi3iqa8ino29wqQcBydtNk="}});
  ASSERT_EQ(Status(signedRight), 400);
  // Both posts answer 400, so only the message tells which check stopped them. This one got past
  // the checksum and failed at the body, which also shows that the checksum is tested first.
  EXPECT_EQ(Json::parse(signedRight->body)["msg"], "a JSON object body is expected");
  // The same checksum without its final "=". The padding is part of the expected text, so this
  // does not match.
  const auto signedWrong = Post("/ingest", fox, {{"apikey", ApiKey}, {"checksum", "3nybhbi3iqa8ino29wqQcBydtNk"}});
  ASSERT_EQ(Status(signedWrong), 400);
  EXPECT_EQ(Json::parse(signedWrong->body)["msg"], "the checksum does not match");
}

// A post a route refuses, and the status it answers.
struct RefusedPost {
  const char* name;
  std::string body;
  httplib::Headers headers;
  std::string type;
  int status;
};

// What an attacker (or a broken client) may send to /ingest; nothing of it is stored.
TEST_F(CollectorTest, IngestRefusesWhatIsNotASignedPackage) {
  // The order of the checks shapes this table: a body that should fail for its content needs a
  // right key and checksum, or it would already be refused for those.
  Begin();
  // Wraps a number in 5000 arrays inside an otherwise ordinary package, so the depth is the only
  // unusual thing about it.
  const auto deep = [] {
    std::string nested = "1";
    for (int i = 0; i < 5000; ++i) nested = "[" + nested + "]";
    return R"({"global_parameters":{},"events":{"match":[{"x":)" + nested + "}]}}";
  }();
  // Builds 101 tiny events in one list. The text stays far below the body size that is refused
  // with 413, so the number of events has to be the reason.
  const auto many = [] {
    std::string events;
    for (int i = 0; i < 101; ++i) events += std::string(i == 0 ? "" : ",") + R"({"timestamp":1})";
    return R"({"global_parameters":{},"events":{"match":[)" + events + "]}}";
  }();
  // Signs the bad body correctly, which takes the post past the key and checksum checks to the one
  // its row is about.
  const auto signedHeaders = [](const std::string& body) { return httplib::Headers{{"apikey", ApiKey}, {"checksum", Sign(body)}}; };
  const std::string text = "text/plain; charset=utf-8";
  // Most rows answer 400. Only the form content type gives 415, which is decided by the header
  // although the body and checksum are good.
  const std::vector<RefusedPost> cases = {
      {"missing apikey", Package, {{"checksum", Sign(Package)}}, text, 400},
      {"wrong apikey", Package, {{"apikey", "4b1d7e52-9c3a-4f0e-8a61-2d5b7c9e0f13"}, {"checksum", Sign(Package)}}, text, 400},
      {"empty apikey", Package, {{"apikey", ""}, {"checksum", Sign(Package)}}, text, 400},
      {"missing checksum", Package, {{"apikey", ApiKey}}, text, 400},
      {"wrong checksum", Package, {{"apikey", ApiKey}, {"checksum", "AAAAAAAAAAAAAAAAAAAAAAAAAAA="}}, text, 400},
      {"checksum of another body (replayed)", Package + " ", {{"apikey", ApiKey}, {"checksum", Sign(Package)}}, text, 400},
      {"checksum with another key", Package, {{"apikey", ApiKey}, {"checksum", Sign(Package, "a7c3e9f1-5b2d-4e8a-9f60-1c3d5e7a9b24")}}, text, 400},
      {"checksum in hexadecimal form", Package, {{"apikey", ApiKey}, {"checksum", "de401c5956a3c43756354d03407a52b1eaaf9e6c"}}, text, 400},
      {"form content type", Package, signedHeaders(Package), "application/x-www-form-urlencoded", 415},
      // cpp-httplib refuses a multipart body that does not parse before routing.
      {"multipart content type", Package, signedHeaders(Package), "multipart/form-data; boundary=x", 400},
      {"not JSON", "match=1", signedHeaders("match=1"), text, 400},
      {"JSON array", "[1,2]", signedHeaders("[1,2]"), text, 400},
      {"no global parameters", R"({"events":{"match":[{}]}})", signedHeaders(R"({"events":{"match":[{}]}})"), text, 400},
      {"global parameters a list", R"({"global_parameters":[],"events":{"match":[{}]}})",
       signedHeaders(R"({"global_parameters":[],"events":{"match":[{}]}})"), text, 400},
      {"events a list", R"({"global_parameters":{},"events":[{}]})", signedHeaders(R"({"global_parameters":{},"events":[{}]})"), text, 400},
      {"events of a name not a list", R"({"global_parameters":{},"events":{"match":{}}})",
       signedHeaders(R"({"global_parameters":{},"events":{"match":{}}})"), text, 400},
      {"a list of non-objects", R"({"global_parameters":{},"events":{"match":[1,"x"]}})",
       signedHeaders(R"({"global_parameters":{},"events":{"match":[1,"x"]}})"), text, 400},
      {"no events at all", R"({"global_parameters":{},"events":{}})", signedHeaders(R"({"global_parameters":{},"events":{}})"), text, 400},
      {"user id a number", R"({"global_parameters":{"user_id":7},"events":{"match":[{}]}})",
       signedHeaders(R"({"global_parameters":{"user_id":7},"events":{"match":[{}]}})"), text, 400},
      {"empty event name", R"({"global_parameters":{},"events":{"":[{}]}})", signedHeaders(R"({"global_parameters":{},"events":{"":[{}]}})"), text, 400},
      {"deeply nested", deep, signedHeaders(deep), text, 400},
      {"text that is not UTF-8", "{\"global_parameters\":{},\"events\":{\"m\xff\":[{}]}}",
       signedHeaders("{\"global_parameters\":{},\"events\":{\"m\xff\":[{}]}}"), text, 400},
      {"more events than a package holds", many, signedHeaders(many), text, 400},
  };
  for (const auto& test : cases) {
    const auto answer = Post("/ingest", test.body, test.headers, test.type);
    EXPECT_EQ(Status(answer), test.status) << test.name;
    if (answer && !answer->body.empty()) {
      // Parsing with exceptions off turns text that is not JSON into a discarded value, which
      // contains no "msg", so the row fails with its name instead of throwing out of the loop.
      // Empty bodies are let through by the condition above.
      EXPECT_TRUE(Json::parse(answer->body, nullptr, false).contains("msg")) << test.name;
    }
  }
  // Checked once after all rows: a single event stored by any of them would show in one of the two
  // stores.
  EXPECT_TRUE(collector->Stored().empty());
  EXPECT_TRUE(Lines(options.JsonlPath).empty());
  // Still serving.
  EXPECT_EQ(Status(Ingest(Package)), 200);
}

TEST_F(CollectorTest, ConcurrentPackagesAreEachStoredWhole) {
  Begin();
  std::vector<std::thread> clients;
  std::atomic<int> served{0};
  // Eight clients against four workers, so some posts have to wait for a free worker while others
  // are being stored.
  for (int c = 0; c < 8; ++c) {
    clients.emplace_back([&] {
      // A failed post adds nothing, so 8 clients with 5 packages each must reach 40. At three
      // events per package that makes 120 stored events and 120 lines.
      for (int i = 0; i < 5; ++i) served += Status(Ingest(Package)) == 200 ? 1 : 0;
    });
  }
  for (auto& client : clients) client.join();
  EXPECT_EQ(served, 40);
  EXPECT_EQ(collector->Stored("publisher").size(), 120u);
  const auto lines = Lines(options.JsonlPath);
  ASSERT_EQ(lines.size(), 120u);
  // Two writers that mixed their text would leave a line that no longer parses, even if the number
  // of lines came out right.
  for (const auto& line : lines) EXPECT_FALSE(Json::parse(line, nullptr, false).is_discarded()) << line;
}

TEST_F(CollectorTest, HugeBodyIsRefusedUnread) {
  Begin();
  // Two MiB, signed correctly for the ingest route, so the size is the reason for the refusal and
  // not the key or the checksum.
  const std::string huge(2 * 1024 * 1024, 'x');
  EXPECT_EQ(Status(Post("/ingest", huge, {{"apikey", ApiKey}, {"checksum", Sign(huge)}})), 413);
  EXPECT_EQ(Status(Post("/sdk/monitoring", huge, {{"apikey", ApiKey}}, "application/json")), 413);
  EXPECT_TRUE(collector->Stored().empty());
  // A refused large body must not leave the service unable to take the next package.
  EXPECT_EQ(Status(Ingest(Package)), 200);
}

TEST_F(CollectorTest, SdkCallsAreStoredUnderTheirSource) {
  Begin();
  // The calls are made one after another in this order, which the line numbers used further down
  // depend on.
  for (const char* source : {"attribution", "appanalytics", "crashreport", "monitoring"}) {
    const auto answer = Call(source, {{"kind", std::string("call_") + source}, {"user_id", "u-2"}, {"session_id", "s-2"}, {"data", {{"n", 1}}}});
    EXPECT_EQ(Status(answer), 200) << source;
  }
  ASSERT_EQ(Status(Call("appanalytics", {{"kind", "app_open"}})), 200);  // ids and data may be left out
  const auto stored = collector->Stored("appanalytics");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].Key, "call_appanalytics");
  EXPECT_EQ(stored[0].UserId, "u-2");
  EXPECT_EQ(stored[0].SessionId, "s-2");
  EXPECT_EQ(stored[0].Event.dump(), R"({"n":1})");
  // An SDK call has no package around it, so there are no global parameters to store with it.
  EXPECT_TRUE(stored[0].Global.is_null());
  // When data is left out an empty object is stored, so a reader can treat the event as an object
  // in both cases.
  EXPECT_EQ(stored[1].Event.dump(), "{}");
  EXPECT_EQ(collector->Stored("crashreport", "call_crashreport").size(), 1u);
  EXPECT_EQ(Lines(options.JsonlPath).size(), 5u);
  // Lines are in the order of arrival: attribution, appanalytics, crashreport and monitoring are 0
  // to 3, and the app_open call is the fifth line.
  EXPECT_EQ(Json::parse(Lines(options.JsonlPath)[3])["source"], "monitoring");
  // SDK calls do not count as packages.
  EXPECT_EQ(collector->PackageCount(), 0u);
}

TEST_F(CollectorTest, SdkRoutesRefuseBadCalls) {
  Begin();
  const httplib::Headers keyed = {{"apikey", ApiKey}};
  const std::string json = "application/json";
  // Each row spoils one thing in a call that is otherwise acceptable. The kind must be text of
  // limited length, data must be an object and the user id may not be one.
  const std::vector<RefusedPost> cases = {
      {"missing apikey", R"({"kind":"x"})", {}, json, 400},
      {"wrong apikey", R"({"kind":"x"})", {{"apikey", "nope"}}, json, 400},
      {"not JSON", "kind=x", keyed, json, 400},
      {"no kind", R"({"data":{}})", keyed, json, 400},
      {"kind a number", R"({"kind":3})", keyed, json, 400},
      {"kind empty", R"({"kind":""})", keyed, json, 400},
      {"kind too long", R"({"kind":")" + std::string(200, 'k') + R"("})", keyed, json, 400},
      {"data a list", R"({"kind":"x","data":[1]})", keyed, json, 400},
      {"user id an object", R"({"kind":"x","user_id":{}})", keyed, json, 400},
      {"form content type", R"({"kind":"x"})", keyed, "application/x-www-form-urlencoded", 415},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(Status(Post("/sdk/attribution", test.body, test.headers, test.type)), test.status) << test.name;
  }
  // A valid call under a source name the collector does not know gets 404 and is not stored under
  // that name.
  EXPECT_EQ(Status(Post("/sdk/unknown", R"({"kind":"x"})", keyed, json)), 404);
  EXPECT_TRUE(collector->Stored().empty());
}

TEST_F(CollectorTest, HealthMetricsAreStoredPerCounter) {
  Begin();
  const std::string post =
      R"({"global":{"appId":"osktelvarn","appVersion":"1.2.3","environment":"production","platform":"android",)"
      R"("extraTags":[{"tagVal":"com.example","tagName":"bundleId"}]},)"
      R"("events":[{"name":"osktelvarn.evt_http_req_status","type":"counter","instances":[{"value":100,"tags":[{"tagVal":"200","tagName":"status_code"}]}]}]})";
  // This route is posted to without an apikey or a checksum.
  ASSERT_EQ(Status(Post("/metrics", post, {})), 200);
  const auto stored = collector->Stored("metrics");
  // One entry is stored per element of "events", with the counter's name as its key. The instances
  // stay together inside the event instead of becoming entries of their own.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].Key, "osktelvarn.evt_http_req_status");
  EXPECT_EQ(stored[0].Event["instances"][0]["value"], 100);
  EXPECT_EQ(stored[0].Global["appId"], "osktelvarn");

  // In turn: no global part, an empty event list, events that are not a list, a counter without a
  // name, instances that are not a list, an event that is not an object, and text that ends too
  // early.
  for (const char* bad : {R"({"events":[]})", R"({"global":{},"events":[]})", R"({"global":{},"events":{}})",
                          R"({"global":{},"events":[{"type":"counter","instances":[]}]})",
                          R"({"global":{},"events":[{"name":"n","type":"counter","instances":{}}]})", R"({"global":{},"events":[7]})", "{"}) {
    EXPECT_EQ(Status(Post("/metrics", bad, {})), 400) << bad;
  }
  // Still the one counter from the valid post, so none of the bad ones was stored in part.
  EXPECT_EQ(collector->Stored("metrics").size(), 1u);
}

TEST_F(CollectorTest, SlowAndIdleClientsDoNotHoldTheService) {
  Begin();
  // Headers, then a body that never comes.
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 6; ++i) {
    slow.push_back(std::make_unique<RawClient>(port));
    // Announces 100 bytes of body and sends one, so the server is left waiting for the other 99.
    ASSERT_TRUE(slow.back()->Send("POST /ingest HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\n{"));
  }
  // Connected and silent.
  std::vector<std::unique_ptr<RawClient>> idle;
  for (int i = 0; i < 6; ++i) idle.push_back(std::make_unique<RawClient>(port));
  // More stalled connections than workers, and a valid package is still served.
  EXPECT_EQ(Status(Ingest(Package)), 200);
  EXPECT_EQ(collector->Stored("publisher").size(), 3u);
  // A request that has begun is answered with 408 when its time is up. The ten seconds allowed
  // here are well above the two seconds set for a request, so a slow machine does not fail the
  // test.
  for (auto& client : slow) EXPECT_EQ(client->ReadStatus(milliseconds(10000)), 408);
  // A client that never sent anything has no request to answer; its connection is just closed.
  for (auto& client : idle) EXPECT_TRUE(client->ClosedWithin(milliseconds(10000)));
}

TEST_F(CollectorTest, SetStatusAnswersItAndStoresNothing) {
  Begin();
  for (const int status : {503, 404, 302}) {
    // From here on valid posts are answered with this status, on the ingest route and on the SDK
    // routes alike.
    collector->SetStatus(status);
    EXPECT_EQ(Status(Ingest(Package)), status);
    EXPECT_EQ(Status(Call("monitoring", {{"kind", "log"}})), status);
  }
  EXPECT_TRUE(collector->Stored().empty());
  EXPECT_EQ(collector->PackageCount(), 3u);  // every post that reached /ingest
  // Zero ends the forced answers and the collector stores again.
  collector->SetStatus(0);
  EXPECT_EQ(Status(Ingest(Package)), 200);
  EXPECT_EQ(collector->Stored().size(), 3u);
  // Three packages met a forced status and one was stored, which makes four. The SDK calls in
  // between were not counted.
  EXPECT_EQ(collector->PackageCount(), 4u);
}

TEST_F(CollectorTest, SetDownFailsConnectionsUntilUpAgain) {
  Begin();
  collector->SetDown(true);
  const auto refused = Ingest(Package);
  EXPECT_FALSE(refused);
  // The result holds no response, and the error says that no connection was made, which is not the
  // same as an answer with an error status.
  EXPECT_EQ(refused.error(), httplib::Error::Connection);
  collector->SetDown(false);
  EXPECT_EQ(Status(Ingest(Package)), 200);  // the same port
  // The attempt made while the collector was down never reached it, so only the second package
  // counts.
  EXPECT_EQ(collector->PackageCount(), 1u);
}

TEST_F(CollectorTest, DumpWritesStoredEventsFiltered) {
  Begin();
  ASSERT_EQ(Status(Ingest(Package)), 200);
  ASSERT_EQ(Status(Call("attribution", {{"kind", "af_login"}})), 200);
  collector.reset();  // the database as a finished run leaves it

  struct Case {
    std::string source, key;
    std::vector<std::string> keys;
  };
  // Expected keys are listed in the order in which the events were stored. The two filters apply
  // together: "attribution" with "match" finds nothing, although each of them matches something
  // alone. The last row holds SQL text as a source; it must be compared as a plain value and so
  // finds no event.
  for (const auto& test : std::vector<Case>{{"", "", {"match", "match", "tutorial_funnel", "af_login"}},
                                            {"publisher", "", {"match", "match", "tutorial_funnel"}},
                                            {"", "match", {"match", "match"}},
                                            {"attribution", "af_login", {"af_login"}},
                                            {"attribution", "match", {}},
                                            {"' OR 1=1 --", "", {}}}) {
    std::ostringstream out;
    // The return value is the number of lines written, and the loop below checks it against the
    // lines themselves.
    EXPECT_EQ(services::DumpStored(options.DbPath, test.source, test.key, out), test.keys.size());
    std::vector<std::string> keys;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) keys.push_back(Json::parse(line)["key"]);
    EXPECT_EQ(keys, test.keys) << test.source << "/" << test.key;
  }
  // The dump's lines are the line file's.
  std::ostringstream all;
  services::DumpStored(options.DbPath, "", "", all);
  std::string file;
  // Puts back the newline that Lines removed, so the two texts can be compared byte by byte.
  for (const auto& line : Lines(options.JsonlPath)) file += line + "\n";
  EXPECT_EQ(all.str(), file);
  // A database that does not exist is an error and must not be taken for one without events.
  EXPECT_THROW(services::DumpStored((folder / "missing.db").string(), "", "", all), std::runtime_error);
}

// battle-analytics as a process.
class CollectorProcess {
 public:
  // The stem gives each run its own names in the temp folder, so several runs within one test do
  // not share files.
  explicit CollectorProcess(std::vector<std::string> args) : process_(BATTLE_ANALYTICS_BINARY, std::move(args), Stem()) {
    process_.RemoveLogs = true;
  }
  // Both operators give access to the wrapped process, so tests write run->Stop or run->Errors
  // directly.
  testsupport::Process& operator*() { return process_; }
  testsupport::Process* operator->() { return &process_; }

 private:
  static fs::path Stem() {
    static std::atomic<int> count{0};
    return fs::temp_directory_path() / ("battle-analytics-process-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
  }
  testsupport::Process process_;
};

TEST_F(CollectorTest, ExecutableServesUntilStoppedAndDumps) {
  const std::string db = (folder / "run.db").string();
  const std::string jsonl = (folder / "run.jsonl").string();
  {
    // Port 0 lets the system pick a free port, so parallel runs cannot collide.
    CollectorProcess run({"--port", "0", "--db", db, "--jsonl", jsonl, "--api-key", ApiKey, "--hmac-key", HmacKey});
    // The first line of output is the port number. Reading it also waits until the executable is
    // ready, and an empty line means that it did not start.
    const std::string first = run->FirstLine();
    ASSERT_FALSE(first.empty()) << run->Errors();
    // Stored in the fixture's own field, so Ingest and Call below post to the process and not to
    // an in-process collector.
    port = std::stoi(first);
    EXPECT_GT(port, 0);
    EXPECT_EQ(Status(Ingest(Package)), 200);
    EXPECT_EQ(Status(Call("crashreport", {{"kind", "set_key"}})), 200);
    // A SIGTERM is an ordinary end and gives exit code 0.
    EXPECT_EQ(run->Stop(SIGTERM), 0);
    const std::string errors = run->Errors();
    // The keys were given on the command line and must not be repeated in the process's error
    // output.
    EXPECT_EQ(errors.find(ApiKey), std::string::npos);
    EXPECT_EQ(errors.find(HmacKey), std::string::npos);
  }
  // Three events from the package and one SDK call make four lines, all on disk by the time the
  // process has ended.
  EXPECT_EQ(Lines(jsonl).size(), 4u);
  // A second process reads the database the first one left behind. Both filters together pick one
  // of the four events.
  CollectorProcess dump({"--db", db, "--dump", "--source", "publisher", "--event", "tutorial_funnel"});
  EXPECT_EQ(dump->Wait(std::chrono::seconds(20)), 0);
  const std::string out = dump->Output();
  ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  EXPECT_EQ(Json::parse(out)["event"]["step"], "intro");
}

TEST_F(CollectorTest, ExecutableTakesTheBuildKeysByDefault) {
  CollectorProcess run({"--port", "0", "--db", (folder / "keys.db").string()});
  const std::string first = run->FirstLine();
  ASSERT_FALSE(first.empty()) << run->Errors();
  port = std::stoi(first);
  // Without key options the executable uses the keys built into it, so the package has to be
  // signed with those.
  const std::string& buildKey = services::DefaultAnalyticsApiKey();
  EXPECT_EQ(Status(Post("/ingest", Package, {{"apikey", buildKey}, {"checksum", Sign(Package, services::DefaultAnalyticsHmacKey())}})), 200);
  EXPECT_EQ(Status(Ingest(Package)), 400);  // the test's own keys
  // SIGINT is tested here and SIGTERM above; both end the process with code 0.
  EXPECT_EQ(run->Stop(SIGINT), 0);
}

TEST_F(CollectorTest, ExecutableRefusesBadArguments) {
  const std::string db = (folder / "bad.db").string();
  // Serving needs both a port and a database, and dumping needs a database. The two sets of
  // options do not mix: --source belongs to dumping, --port and --jsonl to serving. A port must be
  // a whole number within the 16-bit range, so 70000, 12ab and -1 are refused.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--port", "0"},
      {"--db", db},
      {"--port", "70000", "--db", db},
      {"--port", "12ab", "--db", db},
      {"--port", "-1", "--db", db},
      {"--port"},
      {"--port", "0", "--db", db, "--verbose"},
      {"--port", "0", "--db", db, "--api-key", ""},
      {"--port", "0", "--db", db, "--source", "publisher"},
      {"--dump"},
      {"--db", db, "--dump", "--port", "0"},
      {"--db", db, "--dump", "--jsonl", "x.jsonl"},
  };
  for (const auto& args : cases) {
    CollectorProcess run(args);
    std::string joined;
    for (const auto& arg : args) joined += arg + " ";
    // Exit code 2 stands for bad arguments. The limit of 20 seconds matters if a row is accepted
    // by mistake, because the process would then serve and not end by itself.
    EXPECT_EQ(run->Wait(std::chrono::seconds(20)), 2) << joined;
    EXPECT_NE(run->Errors().find("usage:"), std::string::npos) << joined;
  }
}

}  // namespace
