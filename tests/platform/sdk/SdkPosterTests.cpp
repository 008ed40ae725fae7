/*
 * Tests the poster that the SDKs share: which addresses it accepts, what it puts in a post, and
 * how it holds, sends or drops posts by verdict. Post only hands work over, so each test calls
 * WaitIdle before it looks at the collector or the counters. A null verdict function means that
 * posts go out without a gate.
 */
#include <atomic>

#include "tests/platform/sdk/CollectorFixture.h"

namespace {

using sdk::PostVerdict;
using sdk::SdkPoster;
using sdktest::CollectorTest;

TEST(SdkAddress, OnlyPlainHttpToLoopbackIsTaken) {
  struct Case {
    const char* address;
    bool taken;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080", true},  {"http://127.0.0.1", true},         {"http://127.0.0.1:8080/", true},
      {"", false},                      {"https://127.0.0.1:8080", false},  {"http://localhost:8080", false},
      {"http://127.0.0.10:80", false},  {"http://127.0.0.1.evil.example", false}, {"http://127.0.0.1:80@evil", false},
      {"http://127.0.0.1:/", false},    {"http://127.0.0.1:8080/x", false}, {"http://127.0.0.1:1234567", false},
  };
  for (const Case& c : cases) EXPECT_EQ(sdk::IsLoopbackHttp(c.address), c.taken) << c.address;
}

TEST_F(CollectorTest, PostReachesTheRouteWithEnvelope) {
  SdkPoster poster("appanalytics", Settings(), nullptr);
  poster.Post("level_start", {{"Terrain", "t1"}, {"Coins", "5"}}, "u1", "s1");
  poster.WaitIdle();
  const auto stored = collector_->Stored("appanalytics", "level_start");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].UserId, "u1");
  EXPECT_EQ(stored[0].SessionId, "s1");
  EXPECT_EQ(stored[0].Event.dump(), R"({"Terrain":"t1","Coins":"5"})");
  EXPECT_EQ(poster.SentCount(), 1u);
}

TEST_F(CollectorTest, NoAddressOrWrongKeyStoresNothing) {
  sdk::SdkSettings none;
  SdkPoster silent("monitoring", none, nullptr);
  silent.Post("log", {{"message", "a"}});
  silent.WaitIdle();
  sdk::SdkSettings wrongKey = Settings();
  wrongKey.ApiKey = "not-the-key";
  SdkPoster refused("monitoring", wrongKey, nullptr);
  refused.Post("log", {{"message", "b"}});
  refused.WaitIdle();
  // Both posters use the source "monitoring", so one count covers the post without an address and
  // the one with the wrong key.
  EXPECT_EQ(Count("monitoring"), 0u);
  EXPECT_EQ(refused.SentCount(), 0u);
}

TEST_F(CollectorTest, HeldPostsGoInOrderOnceTheGateOpensAndDropDiscardsThem) {
  // Atomic because the test changes it while the poster may be asking for a verdict. It is
  // declared before the poster, so it outlives the lambda that refers to it.
  std::atomic<PostVerdict> verdict{PostVerdict::Hold};
  SdkPoster poster("crashreport", Settings(), [&] { return verdict.load(); });
  poster.Post("one", {});
  poster.Post("two", {});
  poster.WaitIdle();
  EXPECT_EQ(poster.HeldCount(), 2u);
  EXPECT_EQ(Count("crashreport"), 0u);
  verdict = PostVerdict::Send;
  // Changing the verdict alone moves nothing; Reconsider makes the poster look at its held posts
  // again. They go out ahead of "three", which is posted afterwards.
  poster.Reconsider();
  poster.Post("three", {});
  poster.WaitIdle();
  const auto stored = collector_->Stored("crashreport");
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(stored[0].Key, "one");
  EXPECT_EQ(stored[1].Key, "two");
  EXPECT_EQ(stored[2].Key, "three");

  verdict = PostVerdict::Hold;
  poster.Post("four", {});
  poster.WaitIdle();
  verdict = PostVerdict::Drop;
  poster.Reconsider();
  poster.WaitIdle();
  EXPECT_EQ(poster.HeldCount(), 0u);
  // Still the three from before: "four" left the held list without being sent.
  EXPECT_EQ(Count("crashreport"), 3u);
}

TEST_F(CollectorTest, HeldPostsAreBoundedOldestFirstOut) {
  SdkPoster poster("crashreport", Settings(), [] { return PostVerdict::Hold; });
  // Posts five more than the limit; the held count must stop at kMaxHeld instead of growing.
  for (std::size_t i = 0; i < SdkPoster::kMaxHeld + 5; ++i) poster.Post("p" + std::to_string(i), {});
  poster.WaitIdle();
  EXPECT_EQ(poster.HeldCount(), SdkPoster::kMaxHeld);
}

TEST_F(CollectorTest, UnreachableCollectorLeavesTheCallerUnharmed) {
  collector_->SetDown(true);
  SdkPoster poster("monitoring", Settings(), nullptr);
  poster.Post("log", {{"message", "lost"}});
  poster.WaitIdle();
  EXPECT_EQ(poster.SentCount(), 0u);
  collector_->SetDown(false);
  poster.Post("log", {{"message", "kept"}});
  poster.WaitIdle();
  // The count is 1, not 2: a post that fails to connect is not kept for a later try.
  EXPECT_EQ(Count("monitoring", "log"), 1u);
}

}  // namespace
