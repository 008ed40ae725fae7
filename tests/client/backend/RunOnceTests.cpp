/*
 * Tests that RunOnceManager joins callers of one key to the job already running, and starts a new
 * job once that one has ended or failed. The registry is reached through static calls and outlives
 * a test, so the tests use distinct keys or finish the jobs they start. The other cases cover
 * duration labels, the text in which errors reach the installed analytics service, and the shape
 * of generated ids.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/client/backend/AnalyticsRecording.h"
#include "client/backend/Analytics.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/RunOnceManager.h"

namespace backend {
namespace {

using Job = RunOnceManager::Job;

TEST(RunOnceManager, OneJobPerKeyWhileItRuns) {
  int started = 0;
  Job pending;
  auto factory = [&] {
    // A new handle for each start. Copies share one job, so setting `pending` later finishes the
    // job that `first` and `second` hold.
    ++started;
    pending = Job();
    return pending;
  };
  const Job first = RunOnceManager::RunOncePerKey("ReSignIn", factory);
  const Job second = RunOnceManager::RunOncePerKey("ReSignIn", factory);
  EXPECT_TRUE(first.SameJob(second));
  EXPECT_EQ(started, 1);

  Job other;
  const Job refresh = RunOnceManager::RunOncePerKey("RefreshTokenAsync", [&] { return other; });
  EXPECT_FALSE(refresh.SameJob(first)) << "keys do not wait for each other";

  int resumed = 0;
  first.OnDone([&](const Job&) { ++resumed; });
  second.OnDone([&](const Job&) { ++resumed; });
  pending.Set(web::Unit{});
  EXPECT_EQ(resumed, 2);
  const Job third = RunOnceManager::RunOncePerKey("ReSignIn", factory);
  EXPECT_EQ(started, 2) << "a request after the end starts afresh";
  EXPECT_FALSE(third.SameJob(first));
  // Ends both jobs, or a later test asking for these keys could be handed a job that never
  // finishes.
  pending.Set(web::Unit{});
  other.Set(web::Unit{});
}

TEST(RunOnceManager, TheWorksExceptionReachesEveryWaiterAndTheNextRequestStartsAfresh) {
  Job work;
  const Job a = RunOnceManager::RunOncePerKey("k-fail", [&] { return work; });
  // This factory must not run: `b` joins `work`, which is still pending, and so gets its failure
  // too.
  const Job b = RunOnceManager::RunOncePerKey("k-fail", [&] { return Job(); });
  work.Fail(std::make_exception_ptr(std::runtime_error("sign-in failed")));
  EXPECT_THROW(a.Get(), std::runtime_error);
  EXPECT_THROW(b.Get(), std::runtime_error);
  int started = 0;
  const Job c = RunOnceManager::RunOncePerKey("k-fail", [&] {
    ++started;
    return Job::FromValue(web::Unit{});
  });
  EXPECT_EQ(started, 1);
  EXPECT_TRUE(c.IsDone() && !c.HasError());
}

TEST(RunOnceManager, AWorkThatEndsAtOnceIsReplacedByTheNextRequest) {
  int started = 0;
  auto immediate = [&] {
    ++started;
    return Job::FromValue(web::Unit{});
  };
  const Job first = RunOnceManager::RunOncePerKey("k-now", immediate);
  // `first` was already done when it was returned, so nothing is running under the key and the
  // factory runs again.
  const Job second = RunOnceManager::RunOncePerKey("k-now", immediate);
  EXPECT_EQ(started, 2);
  EXPECT_FALSE(first.SameJob(second));
  // A factory that throws is a job that failed, not an escape from the registry.
  const Job thrown = RunOnceManager::RunOncePerKey("k-throw", []() -> Job { throw std::logic_error("no"); });
  EXPECT_TRUE(thrown.HasError());
}

TEST(DataManagerUtils, DurationLabels) {
  struct Case {
    const char* label;
    double ms;
  };
  const Case cases[] = {{"24h", 86'400'000}, {"1d", 86'400'000}, {"10 min", 600'000}, {"1h 30m", 5'400'000},
                        {"14d", 1'209'600'000}, {"10 Min", 0}, {"10min", 0}, {" 1d", 0}, {"", 0}};
  // Parts add up: "1h 30m" is 3,600,000 + 1,800,000 = 5,400,000 ms. A capital in the unit, a
  // missing space before "min" or a leading space gives 0, as no label does.
  for (const auto& c : cases) EXPECT_EQ(DataManagerUtils::GetMillisecondsFromTimeString(std::string(c.label)), c.ms) << c.label;
  EXPECT_EQ(DataManagerUtils::GetMillisecondsFromTimeString(std::nullopt), 0);
}

// Prefixes each text with its channel, so one list shows both the order of the calls and which
// method each one reached.
class Lines final : public backend::RecordingBase {
 public:
  void Log(const std::string& text) override { All.push_back("log " + text); }
  void LogError(const std::string& text) override { All.push_back("error " + text); }
  void LogExceptionMessage(const std::string& message) override { All.push_back("exception " + message); }
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
  std::vector<std::string> All;
};

TEST(DataManagerUtils, ErrorsReachAnalyticsWithTheirRoute) {
  Lines lines;
  client::AnalyticsBridge::Install(&lines);
  DataManagerUtils::LogException(ErrorData("Deserialize Error", "logic/open-chest"));
  // Log puts "Error: " before the text and LogException does not. The text's own trailing space
  // makes the double space expected below.
  DataManagerUtils::Log(ErrorData("HTTP/1.1 500 ", ""));
  DataManagerUtils::LogError("plain");
  client::AnalyticsBridge::Install(nullptr);
  DataManagerUtils::LogError("dropped without a service");
  EXPECT_EQ(lines.All, (std::vector<std::string>{"exception Deserialize Error (CONTEXT: 'logic/open-chest')",
                                                 "log Error: HTTP/1.1 500  (CONTEXT: '')", "error plain"}));
}

TEST(AnalyticsUtils, GeneratedIdsAreFreshGuids) {
  const std::string a = AnalyticsUtils::GenerateId(), b = AnalyticsUtils::GenerateId();
  EXPECT_NE(a, b);
  // Stops the test on a wrong length, since the loop below indexes up to 23. The layout 8-4-4-4-12
  // has 32 digits and 4 hyphens.
  ASSERT_EQ(a.size(), 36u);
  for (std::size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(a[i], '-');
  for (char c : a) EXPECT_TRUE(c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << a;
}

}  // namespace
}  // namespace backend
