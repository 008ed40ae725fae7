/*
 * Checks that an advertising identifier is handed out only after consent and is kept in a file in
 * the test folder. Each test sets up a consent gate, asks a client for the identifier through a
 * callback, and compares the answer with the file on disk. Ask turns that callback into a future,
 * so tests can block on an answer that arrives from another thread.
 */
#include <future>
#include <regex>
#include <thread>

#include <fstream>

#include "platform/adid/AdvertisingId.h"
#include "platform/sdkpost/PrivateFile.h"
#include "tests/platform/sdk/CollectorFixture.h"

namespace {

using adid::AdvertisingIdClient;
using consent::ConsentFlags;
using consent::ConsentGate;

struct Answer {
  std::string id;
  bool tracking = false;
  std::thread::id thread;
};

// The callback shares ownership of the promise because it may run long after this function has
// returned. It must run at most once, since setting a promise twice throws.
std::future<Answer> Ask(AdvertisingIdClient& client) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  client.RequestId([promise](const std::string& id, bool tracking) {
    promise->set_value(Answer{id, tracking, std::this_thread::get_id()});
  });
  return future;
}

class AdvertisingIdTest : public sdktest::CollectorTest {};

TEST_F(AdvertisingIdTest, AnswerWaitsForConsentComesOnTheWorkerAndIsKeptAcrossStarts) {
  auto gate = std::make_shared<ConsentGate>();
  std::string first;
  {
    AdvertisingIdClient client(folder_.string(), gate);
    auto answer = Ask(client);
    // Letting the worker go idle first means the missing answer below is due to the undecided
    // gate, not to a slow thread.
    client.WaitIdle();
    EXPECT_EQ(answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "advertising_id"));
    gate->Decide(ConsentFlags{true, true, true, true});
    const Answer got = answer.get();
    EXPECT_TRUE(std::regex_match(got.id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << got.id;
    EXPECT_TRUE(got.tracking);
    EXPECT_NE(got.thread, std::this_thread::get_id());
    // 0600 is octal: read and write for the owner, nothing for anyone else.
    EXPECT_EQ(sdktest::FileMode(folder_ / "advertising_id"), 0600u);
    first = got.id;
  }
  // The first client is gone by now, so an equal identifier can only have come through the shared
  // folder.
  AdvertisingIdClient restarted(folder_.string(), gate);
  EXPECT_EQ(Ask(restarted).get().id, first);
}

TEST_F(AdvertisingIdTest, DeniedAdConsentGivesNoIdAndNoFile) {
  // The first two rows each refuse a single flag, the second and then the third, so either refusal
  // alone must withhold the identifier.
  const ConsentFlags denials[] = {{true, false, true, true}, {true, true, false, true}, {false, false, false, false}};
  for (const ConsentFlags& flags : denials) {
    auto gate = std::make_shared<ConsentGate>();
    gate->Decide(flags);
    AdvertisingIdClient client(folder_.string(), gate);
    const Answer got = Ask(client).get();
    EXPECT_EQ(got.id, "");
    EXPECT_FALSE(got.tracking);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "advertising_id"));
  }
}

TEST_F(AdvertisingIdTest, DamagedIdFileIsReplaced) {
  { std::ofstream(folder_ / "advertising_id") << "garbage"; }
  auto gate = std::make_shared<ConsentGate>();
  gate->Decide(ConsentFlags{true, true, true, true});
  AdvertisingIdClient client(folder_.string(), gate);
  const Answer got = Ask(client).get();
  // 32 hex digits and 4 hyphens make 36 characters, which the 7 of "garbage" cannot match.
  EXPECT_EQ(got.id.size(), 36u);
  EXPECT_EQ(sdk::ReadPrivateFile((folder_ / "advertising_id").string()).value_or(""), got.id);
}

}  // namespace
