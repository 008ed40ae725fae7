/*
 * Runs the event publishing library against an in-process collector and checks what is posted,
 * what stays queued and what callers are told. A test usually builds a Library with Make over a
 * folder of its own, sets a user id, queues events and calls TickAndWait; after that the recorded
 * posts and the queue store hold the result. Response callbacks normally need one more step,
 * main.Run, because they are delivered on the main thread. Tests about crashes and restarts build
 * several libraries in turn over the same folder, so the queue file there is the state that links
 * them.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

#include "client/analytics/publisher/TelvarnEvent.h"
#include "client/analytics/publisher/TelvarnMetrics.h"
#include "platform/engine/Preferences.h"
#include "tests/client/analytics/publisher/CollectorFixture.h"

namespace client::telvarn::testing {
namespace {

nlohmann::ordered_json Parse(const std::string& body) { return nlohmann::ordered_json::parse(body); }

// Events are grouped by type, so this adds the lengths of the lists: {"match":[a,b],"chest":[c]}
// counts 3, not 2. The parsed document needs a name because items() only refers to it, and a
// temporary would be gone before the loop body ran.
std::size_t EventCount(const std::string& body) {
  std::size_t n = 0;
  const auto json = Parse(body);
  for (const auto& [name, list] : json["events"].items()) n += list.size();
  return n;
}

class TelvarnTransmission : public ::testing::Test {
 protected:
  // The folder takes its name from the running test. Libraries are locals of the test body, so
  // they are destroyed before the destructor below deletes the folder they write to.
  TelvarnTransmission() : folder(FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name())) {}
  ~TelvarnTransmission() override { std::filesystem::remove_all(folder); }

  // An empty address stands for the collector's own. The library comes back started but without a
  // user id, so its timer does not run until SetUserId is called. A second Make in the same test
  // opens the same folder and therefore finds the events left by the first.
  std::unique_ptr<Library> Make(const std::string& ingest = "") {
    auto lib = std::make_unique<Library>(folder, ingest.empty() ? collector.IngestAddress() : ingest);
    lib->telvarn->Start();
    return lib;
  }

  std::filesystem::path folder;
  Collector collector;
};

TEST_F(TelvarnTransmission, PackagesHoldTwentyEventsAndSplitAtAGlobalParameterChange) {
  auto lib = Make();
  lib->telvarn->SetUserId("u1");
  // The running number n marks each event, so a later body shows which ones it holds. Twenty-one
  // is one more than a package takes: n 0 to 19 fill the first body and n 20 waits for the next
  // tick.
  for (int i = 0; i < 21; ++i) ASSERT_TRUE(lib->telvarn->Queue("match", "{\"n\":" + std::to_string(i) + "}"));
  lib->TickAndWait();
  ASSERT_EQ(collector.Bodies().size(), 1u);
  EXPECT_EQ(EventCount(collector.Bodies()[0]), 20u);
  EXPECT_EQ(lib->telvarn->QueueStore().Count(), 1u);
  lib->TickAndWait();
  ASSERT_EQ(collector.Bodies().size(), 2u);
  EXPECT_EQ(Parse(collector.Bodies()[1])["events"]["match"][0]["n"], 20);
  // With the queue empty a tick posts nothing, so the number of bodies stays at 2 and the log
  // gives the reason.
  lib->TickAndWait();
  EXPECT_EQ(collector.Bodies().size(), 2u);
  EXPECT_TRUE(lib->Logged("There are no events to transmit"));

  // Events created before and after a change travel apart even within one tick.
  lib->telvarn->Queue("chest", "{}");
  lib->telvarn->Queue("chest", "{}");
  lib->globals->WalletCoin = 50;
  lib->telvarn->Queue("chest", "{}");
  lib->TickAndWait();
  ASSERT_EQ(collector.Bodies().size(), 3u);
  EXPECT_EQ(EventCount(collector.Bodies()[2]), 2u);
  // A package carries the globals as they were when its events were created. WalletCoin is already
  // 50 when this one is sent, yet it reports 0, and the event queued after the change goes alone
  // with 50 on the next tick.
  EXPECT_EQ(Parse(collector.Bodies()[2])["global_parameters"]["wallet_coin"], 0);
  lib->TickAndWait();
  ASSERT_EQ(collector.Bodies().size(), 4u);
  EXPECT_EQ(EventCount(collector.Bodies()[3]), 1u);
  EXPECT_EQ(Parse(collector.Bodies()[3])["global_parameters"]["wallet_coin"], 50);
}

TEST_F(TelvarnTransmission, InitAndClientInitLeaveAtOnceOthersWaitForTheTick) {
  auto lib = Make();
  lib->telvarn->SetUserId("u1");
  lib->telvarn->Queue("init", "{}");
  lib->telvarn->Queue("client_init", "{}");
  lib->telvarn->Queue("match", "{}");
  // No tick happens in this test; WaitIdle just lets work that is already under way finish. The
  // two init events therefore went out by themselves, in one body each and in the order queued,
  // while "match" is still in the store.
  lib->telvarn->WaitIdle();
  const auto bodies = collector.Bodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_TRUE(Parse(bodies[0])["events"].contains("init"));
  EXPECT_TRUE(Parse(bodies[1])["events"].contains("client_init"));
  EXPECT_EQ(lib->telvarn->QueueStore().Count(), 1u);
}

TEST_F(TelvarnTransmission, AnswersDecideWhatIsDroppedAndWhatStaysAtTheFront) {
  struct Case {
    const char* name;
    int status;
    const char* answer;
    bool refused;
    std::size_t left;  // events left after one failed transmit of "session" with one queued "match" behind
    TransmitResponseError error;
  };
  // A left of 1 means "session" was used up and just "match" remains; 2 means "session" came back.
  // The error alone does not tell which: 503, 302 and a refused connection all report
  // FailedToTransmit, but 302 drops the event while the other two keep it.
  const Case cases[] = {
      {"200", 200, R"({"content":[{"type":"user_property","name":"ab","value":"b"}]})", false, 1,
       TransmitResponseError::None},
      {"404", 404, "", false, 1, TransmitResponseError::InvalidRequest},
      {"503", 503, "", false, 2, TransmitResponseError::FailedToTransmit},
      {"302", 302, "", false, 1, TransmitResponseError::FailedToTransmit},
      {"refused", 200, "", true, 2, TransmitResponseError::FailedToTransmit},
      {"unparsable 200", 200, "not json", false, 1, TransmitResponseError::FailedToParseResponseFromServer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases such as 503 leave events in the queue file. Without this the next library would load
    // them and the counts in left would be wrong. The previous library went out of scope at the
    // end of its round, so nothing is using the folder now.
    std::filesystem::remove_all(folder);
    collector.status = c.status;
    collector.answer = c.answer;
    // A refused connection is produced by aiming at a port nobody listens on. In that case the
    // collector's status and answer are never used.
    auto lib = Make(c.refused ? "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/ingest" : "");
    lib->telvarn->SetUserId("u1");
    lib->telvarn->Queue("match", "{}");
    std::optional<TransmitResponse> got;
    lib->telvarn->TransmitWithResponse("session", R"({"length":3})", [&](const TransmitResponse& r) { got = r; });
    lib->telvarn->WaitIdle();
    EXPECT_FALSE(got.has_value()) << "callbacks run on the main thread";
    // Runs the work that was posted to the main thread, which is where the callback fills in got.
    // Until then the transmission is finished but its caller has not been told.
    lib->main.Run();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->error, c.error);
    EXPECT_EQ(got->response.has_value(), c.error == TransmitResponseError::None);
    const auto left = lib->telvarn->QueueStore().All();
    ASSERT_EQ(left.size(), c.left);
    if (c.left == 2) {
      EXPECT_EQ(left.front().type, "session") << "put back at the front";
    }
    if (c.error == TransmitResponseError::None) {
      EXPECT_EQ(got->response->userId, "u1");
      ASSERT_EQ(got->response->contents.size(), 1u);
      EXPECT_EQ(got->response->contents[0].Name, "ab");
      EXPECT_EQ(got->response->eventNames, std::set<std::string>{"session"});
    }
  }
}

TEST_F(TelvarnTransmission, ABadChecksumIsRejectedAndTheEventsDropped) {
  // The collector now checks with a different key from the one the library signs with, so the
  // checksum cannot match. The post is still recorded, and the resulting 400 uses the event up
  // instead of putting it back.
  collector.hmacKey = "00000000-0000-0000-0000-000000000000";
  auto lib = Make();
  lib->telvarn->SetUserId("u1");
  lib->telvarn->Queue("match", "{}");
  lib->TickAndWait();
  ASSERT_EQ(collector.Posts().size(), 1u);
  EXPECT_EQ(lib->telvarn->QueueStore().Count(), 0u);
  EXPECT_TRUE(lib->Logged("resulting in the error status code:400"));
}

TEST_F(TelvarnTransmission, BodyCarriesGlobalsThenEventsByNameWithTimestampsInFront) {
  auto lib = Make();
  lib->telvarn->SetUserId("u1");
  lib->telvarn->Queue("tutorial_funnel", R"({"complementary":false,"step":"a"})");
  // The clock counts 10000 units to the millisecond. The first event is made at t0, the second at
  // t0+1500 and the package at t0+4000, which gives ages of 4000 and 2500.
  lib->now += 1500 * 10000LL;  // 1500 ms
  // The odd spacing is deliberate. The timestamp members go in directly after the opening brace
  // and the caller's text is otherwise kept, so " { } " becomes "
  // {"timestamp":...,"event_age":2500 } " with its blanks in place.
  lib->telvarn->Queue("chest", " { } ");
  lib->now += 2500 * 10000LL;  // 2500 ms more
  lib->TickAndWait();
  ASSERT_EQ(collector.Posts().size(), 1u);
  const std::int64_t t0 = Library::kStart / 10000;
  // Compared as raw text, because parsing would hide the member order and the spacing. "chest"
  // comes before "tutorial_funnel" although it was queued later, since the lists are ordered by
  // name.
  const std::string expected =
      "{\"global_parameters\":{\"timestamp\":" + std::to_string(t0 + 4000) +
      ",\"arena\":\"\",\"player_level\":1,\"session_count\":1,\"wallet_coin\":0,\"wallet_gem\":0,\"wallet_scrolls\":0,"
      "\"wallet_tickets\":0,\"user_id\":\"u1\",\"session_id\":\"s-1\"},\"events\":{"
      "\"chest\":[ {\"timestamp\":" + std::to_string(t0 + 1500) + ",\"event_age\":2500 } ],"
      "\"tutorial_funnel\":[{\"timestamp\":" + std::to_string(t0) +
      ",\"event_age\":4000,\"complementary\":false,\"step\":\"a\"}]}}";
  EXPECT_EQ(collector.Posts()[0].body, expected);
  EXPECT_EQ(collector.Posts()[0].apikey, kKeys.ApiKey);
  EXPECT_EQ(collector.Posts()[0].contentType, "text/plain; charset=utf-8");
  for (const std::string& line : lib->Lines()) {
    EXPECT_EQ(line.find(kKeys.ApiKey), std::string::npos) << line;
    EXPECT_EQ(line.find(kKeys.HmacKey), std::string::npos) << line;
  }
}

TEST_F(TelvarnTransmission, PendingUserIdHoldsEventsUntilTheRealIdArrives) {
  auto lib = Make();
  lib->telvarn->SetUserId(std::string(Telvarn::PendingUserIdTag));
  EXPECT_FALSE(lib->telvarn->TimerRunning());
  lib->telvarn->Queue("match", "{}");
  // An init event would normally leave at once; the pending id holds it back like the others.
  lib->telvarn->Queue("init", "{}");
  std::optional<TransmitResponse> got;
  lib->telvarn->TransmitWithResponse("session", "{}", [&](const TransmitResponse& r) { got = r; });
  ASSERT_TRUE(got.has_value()) << "told at once, on the caller's thread";
  EXPECT_EQ(got->error, TransmitResponseError::FailedToTransmitPendingUserId);
  // The count of 3 includes "session": its caller was told that transmitting failed, but the event
  // was stored all the same and goes out later with the other two.
  lib->TickAndWait();
  EXPECT_TRUE(collector.Posts().empty());
  EXPECT_EQ(lib->telvarn->QueueStore().Count(), 3u);

  lib->telvarn->SetUserId("real");
  EXPECT_TRUE(lib->telvarn->TimerRunning());
  lib->TickAndWait();
  ASSERT_EQ(collector.Posts().size(), 1u);
  const auto body = Parse(collector.Posts()[0].body);
  // Events created under the pending id take the real one when they are sent. That differs from
  // events created with no id at all, which keep a null one.
  EXPECT_EQ(body["global_parameters"]["user_id"], "real");
  EXPECT_EQ(EventCount(collector.Posts()[0].body), 3u);
}

TEST_F(TelvarnTransmission, EventsBeforeAnyUserIdGoWithNullUserId) {
  auto lib = Make();
  EXPECT_FALSE(lib->telvarn->TimerRunning());
  lib->telvarn->Queue("match", "{}");
  // Setting the id afterwards does not change an event that already exists: its user id was fixed
  // as null when it was queued. The id is still needed here, because the timer does not run
  // without one.
  lib->telvarn->SetUserId("u1");
  lib->TickAndWait();
  ASSERT_EQ(collector.Posts().size(), 1u);
  EXPECT_TRUE(Parse(collector.Posts()[0].body)["global_parameters"]["user_id"].is_null());
}

TEST_F(TelvarnTransmission, EventsThatCannotBeCreatedAreRefused) {
  {
    TelvarnSettings settings;
    settings.dataFolder = folder;
    settings.automaticTimer = false;
    Telvarn notSetUp(settings);
    // Global parameters are supplied so that the missing Setup is the one thing that can make
    // Queue refuse.
    notSetUp.SetCustomGlobalParameters(std::make_shared<CustomGlobalParameters>());
    EXPECT_FALSE(notSetUp.Queue("match", "{}")) << "no API key before set-up";
  }
  auto lib = Make();
  EXPECT_FALSE(lib->telvarn->Queue("match", "no object"));
  std::optional<TransmitResponse> got;
  // "[]" is valid JSON but not an object, so it is refused as well. The callback runs before the
  // call returns, with no main.Run needed, since nothing was handed to the sender.
  lib->telvarn->TransmitWithResponse("match", "[]", [&](const TransmitResponse& r) { got = r; });
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->error, TransmitResponseError::FailedToCreateEventBeforeTransmitting);
  lib->telvarn->SetCustomGlobalParameters(nullptr);
  EXPECT_FALSE(lib->telvarn->Queue("match", "{}"));
  EXPECT_TRUE(lib->Logged("Failed to create event match. Global parameters were not set"));
  EXPECT_EQ(lib->telvarn->QueueStore().Count(), 0u);
}

TEST_F(TelvarnTransmission, OnlyHttpsOrLoopbackHttpAddressesAreAccepted) {
  struct Case {
    const char* address;
    bool accepted;
  };
  const Case cases[] = {
      {"https://key.ingest.example/", true},          {"http://127.0.0.1:8080/ingest", true},
      {"http://127.0.0.1/ingest", true},              {"http://10.0.0.1/ingest", false},
      {"http://127.0.0.1.evil.example/ingest", false}, {"http://localhost/ingest", false},
      {"ftp://127.0.0.1/ingest", false},              {"", false},
  };
  for (const Case& c : cases) {
    std::string error;
    // CheckedAddress returns an empty string and fills error when it refuses, and does the reverse
    // when it accepts, so exactly one of the two is empty.
    EXPECT_EQ(!CheckedAddress(c.address, error).empty(), c.accepted) << c.address;
    EXPECT_EQ(error.empty(), c.accepted) << c.address;
  }
  // A refused address keeps the events for a later, valid setting.
  auto lib = Make("http://192.0.2.1/ingest");
  lib->telvarn->SetUserId("u1");
  lib->telvarn->Queue("match", "{}");
  lib->TickAndWait();
  EXPECT_TRUE(collector.Posts().empty());
  EXPECT_EQ(lib->telvarn->QueueStore().Count(), 1u);
  EXPECT_TRUE(lib->Logged("Ingestion address refused"));
}

TEST_F(TelvarnTransmission, AnUnwritableFolderKeepsTheQueueInMemory) {
  // The data folder is the path of an ordinary file, so no queue file can be created beneath it.
  // Queueing and sending must go on working from memory.
  const auto blocked = folder / "file-not-folder";
  std::ofstream(blocked) << "x";
  auto lib = std::make_unique<Library>(blocked, collector.IngestAddress());
  lib->telvarn->Start();
  EXPECT_TRUE(lib->Logged("keeping events in memory"));
  lib->telvarn->SetUserId("u1");
  EXPECT_TRUE(lib->telvarn->Queue("match", "{}"));
  lib->TickAndWait();
  EXPECT_EQ(collector.Posts().size(), 1u);
}

TEST_F(TelvarnTransmission, TheDefaultAddressIsTheApiKeyHostOverHttps) {
  TelvarnSettings settings;
  settings.dataFolder = folder;
  settings.ingestionDomain = "ingest.example";
  settings.automaticTimer = false;
  // Neither an ingestion address nor a Start is needed: Setup supplies the key and the address is
  // put together from the key, a dot and the ingestion domain.
  Telvarn telvarn(settings);
  telvarn.Setup(kKeys);
  EXPECT_EQ(telvarn.IngestionAddress(), "https://" + kKeys.ApiKey + ".ingest.example/");
}

// Counts through a connection of its own, so it sees what the library has committed and not what
// it holds in memory. A file that cannot be opened or has no events table gives 0: the failed
// prepare leaves s null, and stepping it yields no row.
std::size_t RowsOnDisk(const std::filesystem::path& file) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return 0;
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM events", -1, &s, nullptr);
  std::size_t n = sqlite3_step(s) == SQLITE_ROW ? static_cast<std::size_t>(sqlite3_column_int64(s, 0)) : 0;
  sqlite3_finalize(s);
  sqlite3_close(db);
  return n;
}

TEST_F(TelvarnTransmission, EveryEventIsOnDiskBeforeQueueReturnsAndNoKeyIsWritten) {
  auto lib = Make();
  lib->telvarn->Queue("match", "{}");
  EXPECT_EQ(RowsOnDisk(folder / "Telvarn.data"), 1u);
  lib->telvarn->SetUserId(std::string(Telvarn::PendingUserIdTag));
  lib->telvarn->Queue("init", "{}");  // immediate, but held while the id is pending
  EXPECT_EQ(RowsOnDisk(folder / "Telvarn.data"), 2u);
  // Destroys the library before its files are read as raw bytes. The loop covers each file in the
  // folder, so anything left beside the database is searched for the keys too.
  lib.reset();
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(kKeys.ApiKey), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.find(kKeys.HmacKey), std::string::npos) << entry.path();
  }
}

TEST_F(TelvarnTransmission, ACrashMidSendResendsThePackageAtMostTwiceAndKeepsTheRest) {
  {
    auto lib = Make();
    // The pending id lets 25 events build up without any being sent. They stay on disk when this
    // library goes out of scope.
    lib->telvarn->SetUserId(std::string(Telvarn::PendingUserIdTag));
    for (int i = 0; i < 25; ++i) lib->telvarn->Queue("match", "{\"n\":" + std::to_string(i) + "}");
  }
  // Three crashes in a row while the first package is in flight.
  for (std::size_t crash = 1; crash <= 3; ++crash) {
    SCOPED_TRACE(crash);
    collector.Hold();
    auto lib = Make();
    lib->telvarn->SetUserId("u1");
    // A bare Tick, because TickAndWait would wait for an answer the collector is holding back.
    lib->telvarn->Tick();
    // Each start sends the same first package again, so after crash number k the collector has
    // seen k posts. The first n being 0 shows that it is the old package and not the next one.
    collector.WaitForPosts(crash);
    EXPECT_EQ(EventCount(collector.Bodies().back()), 20u);
    EXPECT_EQ(Parse(collector.Bodies().back())["events"]["match"][0]["n"], 0);
    lib.reset();  // no Stop: the package stays marked in flight
    collector.Release();
  }
  // The package that was in flight at the third crash has gone; the other five are sent.
  auto lib = Make();
  lib->telvarn->SetUserId("u1");
  // 25 events less the 20 given up leave 5, and this holds before any tick, so the package was
  // removed when the library opened its queue. Three interrupted posts plus the one below make the
  // 4 expected.
  EXPECT_EQ(lib->telvarn->QueueStore().Count(), 5u);
  lib->TickAndWait();
  ASSERT_EQ(collector.Posts().size(), 4u);
  EXPECT_EQ(Parse(collector.Bodies().back())["events"]["match"][0]["n"], 20);
  EXPECT_EQ(lib->telvarn->QueueStore().Count(), 0u);
}

TEST_F(TelvarnTransmission, AQueueSurvivesStopAndARestartOfTheLibrary) {
  {
    auto lib = Make();
    lib->telvarn->Queue("match", "{}");
    lib->telvarn->Queue("chest", "{}");
    lib->telvarn->Stop();
  }
  auto lib = Make();
  lib->telvarn->SetUserId("u1");
  lib->TickAndWait();
  ASSERT_EQ(collector.Posts().size(), 1u);
  EXPECT_EQ(EventCount(collector.Bodies()[0]), 2u);
}

TEST_F(TelvarnTransmission, StartAndStopFollowTheSetUpAndTheTimerRule) {
  TelvarnSettings settings;
  settings.dataFolder = folder;
  settings.automaticTimer = false;
  Telvarn telvarn(settings);
  // Start before Setup does nothing and is not remembered, so it has to be called again once the
  // keys are known.
  telvarn.Start();
  EXPECT_FALSE(telvarn.Started());
  telvarn.Setup(kKeys);
  telvarn.Start();
  EXPECT_TRUE(telvarn.Started());
  EXPECT_FALSE(telvarn.TimerRunning()) << "user id pending at creation";
  telvarn.SetUserId("u1");
  // The flag turns true even though automaticTimer is off, so it depends on the library being
  // started and the user id being known, not on that setting.
  EXPECT_TRUE(telvarn.TimerRunning());
  telvarn.Stop();
  EXPECT_FALSE(telvarn.TimerRunning());
  EXPECT_FALSE(telvarn.Started());
}

TEST_F(TelvarnTransmission, TheFirstRunOnADeviceIsRememberedInThePreferences) {
  const auto file = folder / "prefs.json";
  std::vector<bool> firstRuns;
  for (int run = 0; run < 2; ++run) {
    // Each round builds a new Preferences over the same file, so the second can learn of the first
    // only from disk. It is declared before the library because the settings keep a plain pointer
    // to it.
    engine::Preferences preferences(file);
    TelvarnSettings settings;
    settings.dataFolder = folder;
    settings.preferences = &preferences;
    settings.automaticTimer = false;
    Telvarn telvarn(settings);
    firstRuns.push_back(telvarn.FirstRunOnCurrentDevice());
    EXPECT_EQ(preferences.GetInt("OskTelvarnFR"), 1);
  }
  EXPECT_EQ(firstRuns, (std::vector<bool>{true, false}));
}

TEST_F(TelvarnTransmission, ShouldQueueSamplesByPercentage) {
  auto lib = Make();
  // Sampling is random in between, so only the two ends have a certain answer. Repeating the check
  // gives a wrong comparison at either end a chance to show.
  for (int i = 0; i < 200; ++i) {
    EXPECT_TRUE(lib->telvarn->ShouldQueue(100));
    EXPECT_FALSE(lib->telvarn->ShouldQueue(0));
  }
}

TEST_F(TelvarnTransmission, HostileAnswersFailToParseWithoutHarm) {
  struct Case {
    const char* why;
    std::string answer;
  };
  const Case cases[] = {
      {"larger than the answer cap", "{\"content\":[\"" + std::string(3 << 20, 'x') + "\"]}"},
      {"nested past the depth cap", "{\"content\":[" + std::string(200000, '[') + std::string(200000, ']') + "]}"},
      {"not JSON", "<html>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    collector.answer = c.answer;
    auto lib = Make();
    lib->telvarn->SetUserId("u1");
    std::optional<TransmitResponse> got;
    lib->telvarn->TransmitWithResponse("session", "{}", [&](const TransmitResponse& r) { got = r; });
    lib->telvarn->WaitIdle();
    lib->main.Run();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->error, TransmitResponseError::FailedToParseResponseFromServer);
    // An answer that cannot be parsed still arrived with a success status, so the event counts as
    // delivered and is not sent again. The empty queue also lets the next case use the same
    // folder.
    EXPECT_EQ(lib->telvarn->QueueStore().Count(), 0u);
  }
  // Within the cap, a nested element is logged and skipped.
  collector.answer = R"({"content":[[[1]],{"type":"user_property","name":"a","value":{"v":[1]}}]})";
  auto lib = Make();
  lib->telvarn->SetUserId("u1");
  std::optional<TransmitResponse> got;
  lib->telvarn->TransmitWithResponse("session", "{}", [&](const TransmitResponse& r) { got = r; });
  lib->telvarn->WaitIdle();
  lib->main.Run();
  ASSERT_TRUE(got.has_value() && got->response.has_value());
  ASSERT_EQ(got->response->contents.size(), 1u);
  EXPECT_EQ(got->response->contents[0].Value, R"({"v":[1]})");
  EXPECT_TRUE(lib->Logged("Invalid content format [[1]]"));
}

TEST_F(TelvarnTransmission, OutsidePostingNeedsANameAndAnObjectPayload) {
  auto lib = Make();
  struct Case {
    const char* why;
    std::optional<Json::Value> post;
    const char* logged;
  };
  const Case cases[] = {
      {"no payload", std::nullopt, "The analytics payload is null!"},
      {"not a dictionary", Json::Value("x"), "The analytics payload is null!"},
      {"no name", Json::Dictionary{{"payload", Json::Dictionary{{"a", 1}}}}, "The event type is null or empty!"},
      {"empty name", Json::Dictionary{{"event_name", ""}, {"payload", Json::Dictionary{{"a", 1}}}},
       "The event type is null or empty!"},
      {"empty payload", Json::Dictionary{{"event_name", "x"}, {"payload", Json::Dictionary{}}},
       "The event contents are null or empty!"},
      {"wrong-typed payload", Json::Dictionary{{"event_name", "x"}, {"payload", 3}}, "The event contents are null or empty!"},
  };
  for (const Case& c : cases) {
    // A missing post is passed as a null pointer, and a post that is not a dictionary is reported
    // in the same way.
    lib->telvarn->OnAnalyticsEvent(c.post ? &*c.post : nullptr);
    EXPECT_TRUE(lib->Logged(c.logged)) << c.why;
  }
  EXPECT_EQ(lib->telvarn->QueueStore().Count(), 0u);
  const Json::Value good = Json::Dictionary{{"event_name", "ext"}, {"payload", Json::Dictionary{{"a", 1}}}};
  // The event name becomes the type and the payload alone becomes the stored JSON; the wrapper
  // around them is not kept.
  lib->telvarn->OnAnalyticsEvent(&good);
  ASSERT_EQ(lib->telvarn->QueueStore().Count(), 1u);
  EXPECT_EQ(lib->telvarn->QueueStore().All()[0].json, R"({"a":1})");
}

// The smallest possible record, with a single text field. The using declaration lets the test call
// SetText directly.
class OneFieldRecord : public TelvarnEvent {
 public:
  static constexpr Field kFields[] = {{"Name", "name", FieldKind::Text, true, 0}};
  OneFieldRecord() : TelvarnEvent("one", kFields) {}
  using TelvarnEvent::SetText;
};

TEST_F(TelvarnTransmission, ARecordHandsItsKeyAndObjectToTheLibrary) {
  auto lib = Make();
  // Records find the library through this global pointer, which does not own it. It must be
  // cleared at the end of the test, before lib is destroyed.
  ITelvarn::SetInstance(lib->telvarn.get());
  OneFieldRecord record;
  record.SetText(0, std::string("a"));
  record.Queue();
  OneFieldRecord empty;
  empty.Queue();
  const auto stored = lib->telvarn->QueueStore().All();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].type, "one");
  EXPECT_EQ(stored[0].json, R"({"name":"a"})");
  // A field that was never set is left out of the object instead of being written as null or as an
  // empty string.
  EXPECT_EQ(stored[1].json, "{}");
  ITelvarn::SetInstance(nullptr);
}

TEST_F(TelvarnTransmission, HealthCountersPostTheirTextToTheMetricsAddress) {
  Library lib(folder, collector.IngestAddress(), collector.MetricsAddress());
  // Counters go out without Start, a user id or a tick, so waiting for the library to become idle
  // is enough.
  lib.telvarn->Metrics().Count("evt_http_req_status", 100, {{"status_code", "200"}});
  lib.telvarn->WaitIdle();
  const auto metrics = collector.Metrics();
  ASSERT_FALSE(metrics.empty());
  EXPECT_EQ(metrics.back(), TelvarnMetrics::Body("evt_http_req_status", 100, {{"status_code", "200"}}, 1));
}

}  // namespace
}  // namespace client::telvarn::testing
