#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/DataManagerUtils.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/WebRequestsDataProvider.h"
#include "tests/client/backend/SessionFixture.h"

namespace backend_tests {
namespace {

using backend::DataManagerUtils;
using backend::DefaultResult;
using backend::ErrorCode;
using backend::ErrorData;
using backend::ResultType;

// Answers of a scripted call, one letter per attempt: S success, E a server error, I an invalid
// session, T the transport's time-out ("Request timeout "), t the same text without its blank,
// W success and w a server error, each after 650 ms.
DefaultResult Answer(char letter) {
  DefaultResult result;
  result.status = letter == 'S' ? ResultType::Success : ResultType::Error;
  if (letter == 'E') result.error = ErrorData("500 down", "route");
  if (letter == 'I') result.error = ErrorData(ErrorCode::InvalidSession);
  if (letter == 'T') result.error = ErrorData("Request timeout ", "route");
  if (letter == 't') result.error = ErrorData("Request timeout", "route");
  return result;
}

// The manager is signed in before each case.
class RetryTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_EQ(SignedIn(), ResultType::Success);
    shell.steps.clear();
  }
  // A call that answers from `script` and records each attempt with its time.
  std::function<web::Future<DefaultResult>()> Scripted(std::string script) {
    return [this, script] {
      const char letter = script[std::min<std::size_t>(attempts++, script.size() - 1)];
      shell.steps.push_back("call" + shell.Stamp());
      if (letter == 'W' || letter == 'w') {
        return DataManagerUtils::Delay(650).Then([letter](const web::Unit&) { return Answer(letter == 'W' ? 'S' : 'E'); });
      }
      return web::Future<DefaultResult>::FromValue(Answer(letter));
    };
  }
  web::Future<DefaultResult> Start(const std::string& script, std::int32_t slowMs, bool allowRefresh, bool errorCallback,
                                   bool cancelOnChangeScene = false) {
    std::function<void(const ErrorData&)> onError;
    if (errorCallback) onError = [this](const ErrorData& error) { shell.steps.push_back("error callback " + error.response); };
    return DataManagerUtils::InvokeWithRetry(
        Scripted(script), [this](const DefaultResult&) { shell.steps.push_back("success"); }, onError, slowMs,
        cancelOnChangeScene, allowRefresh);
  }
  std::size_t attempts = 0;
};

TEST_F(RetryTest, TheRetryTable) {
  struct Case {
    const char* why;
    std::string script;
    std::int32_t slowMs;
    bool allowRefresh, errorCallback, quitting;
    std::vector<std::string> steps;
    std::vector<std::string> analytics;
  };
  const std::vector<Case> cases = {
      {"a first-time success shows nothing and turns the slow pop-up on and off",
       "S", -1, true, false, false,
       {"allow slow", "call @0", "hide loading", "success", "forbid slow"}, {}},
      {"an attempt of 650 ms forces the slow view after the fifth poll, until its answer",
       "W", 500, true, false, false,
       {"allow slow", "call @0", "slow view on @500", "slow view off @650", "hide loading", "success",
        "forbid slow"}, {}},
      {"without a slow-connection time the view is never forced",
       "W", -1, true, false, false,
       {"allow slow", "call @0", "hide loading", "success", "forbid slow"}, {}},
      {"three time-outs: three attempts back to back, no re-sign-in or retry message, then the exit",
       "TTT", -1, true, false, false,
       {"allow slow", "call @0", "call @0", "call @0", "hide loading",
        "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_EXIT", "start scene"},
       {"error:Connection error (quit)"}},
      {"a time-out text without its blank is an ordinary failure",
       "tS", -1, true, false, false,
       {"allow slow", "call @0", "loading", "sign-in", "call @0", "hide loading", "success",
        "forbid slow"}, {}},
      {"ordinary failures: re-sign-in, then the retry message and a pause, then the exit message",
       "EEE", -1, true, false, false,
       {"allow slow", "call @0", "loading", "sign-in", "call @0", "loading",
        "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_RETRY", "call @1000", "hide loading",
        "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_EXIT", "start scene"},
       {"error:Connection error (retry)", "error:Connection error (quit)"}},
      {"a success at the third attempt is a success",
       "EES", -1, true, false, false,
       {"allow slow", "call @0", "loading", "sign-in", "call @0", "loading",
        "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_RETRY", "call @1000", "hide loading", "success",
        "forbid slow"},
       {"error:Connection error (retry)"}},
      {"with an error callback the final failure shows no message of its own",
       "EEE", -1, true, true, false,
       {"allow slow", "call @0", "loading", "sign-in", "call @0", "loading",
        "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_RETRY", "call @1000", "hide loading",
        "error callback 500 down", "forbid slow"},
       {"error:Connection error (retry)", "exception:500 down (CONTEXT: 'route')"}},
      {"an invalid session without refresh goes straight to the quit message",
       "I", -1, false, false, false,
       {"allow slow", "call @0", "hide loading", "message ERROR_INVALID_SESSION_TITLE / BUTTON_QUIT",
        "quit"},
       {"exception: (CONTEXT: '')"}},
      {"with refresh: one refresh, and a second invalid session goes to the quit message",
       "II", -1, true, false, false,
       {"allow slow", "call @0", "refresh", "call @0", "hide loading",
        "message ERROR_INVALID_SESSION_TITLE / BUTTON_QUIT", "quit"},
       {"exception: (CONTEXT: '')"}},
      {"a refreshed session that works is a success",
       "IS", -1, true, false, false,
       {"allow slow", "call @0", "refresh", "call @0", "hide loading", "success",
        "forbid slow"}, {}},
      {"while the start scene loads, the exit message is not shown",
       "TTT", -1, true, false, true,
       {"allow slow", "call @0", "call @0", "call @0", "hide loading"},
       {"error:Connection error (quit)"}},
      {"while the start scene loads, the quit message is not shown",
       "I", -1, false, false, true,
       {"allow slow", "call @0", "hide loading"}, {"exception: (CONTEXT: '')"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    shell.steps.clear();
    analytics.lines.clear();
    shell.quittingToStartScene = c.quitting;
    shell.nowMs = 0;
    attempts = 0;
    auto done = Start(c.script, c.slowMs, c.allowRefresh, c.errorCallback);
    ASSERT_TRUE(RunUntilDone(done));
    EXPECT_EQ(shell.steps, c.steps);
    EXPECT_EQ(analytics.lines, c.analytics);
    EXPECT_EQ(done.Get().status, c.script.back() == 'S' || c.script.back() == 'W' ? ResultType::Success : ResultType::Error)
        << "the last record is the result";
  }
}

TEST_F(RetryTest, NoConnectionMakesNoRequestAndCountsNoAttempt) {
  shell.connected = false;
  auto done = Start("S", -1, true, false);
  Advance(4500);
  EXPECT_EQ(attempts, 0u);
  EXPECT_FALSE(done.IsDone());
  shell.connected = true;
  ASSERT_TRUE(RunUntilDone(done));
  EXPECT_EQ(shell.steps, (std::vector<std::string>{"allow slow", "call @5000", "hide loading", "success",
                                                   "forbid slow"}))
      << "checked again every 1000 ms";
}

TEST_F(RetryTest, ASceneChangeDuringAnAttemptEndsItWithoutACallback) {
  for (const std::string script : {"W", "w"}) {
    SCOPED_TRACE(script);
    shell.steps.clear();
    shell.nowMs = 0;
    attempts = 0;
    shell.scene = engine::CancellationTokenSource();
    auto done = Start(script, -1, true, true, true);
    Advance(300);
    shell.scene.Cancel();
    ASSERT_TRUE(RunUntilDone(done));
    EXPECT_EQ(shell.steps, (std::vector<std::string>{"allow slow", "call @0", "hide loading"}))
        << "no callback and the slow pop-up permission left on, even for a success";
    EXPECT_EQ(attempts, 1u);
  }
}

TEST_F(RetryTest, ACallThatThrowsEndsTheOperationWithItsException) {
  auto done = DataManagerUtils::InvokeWithRetry(
      []() -> web::Future<DefaultResult> { throw std::runtime_error("no request"); },
      [this](const DefaultResult&) { shell.steps.push_back("success"); }, {}, -1, false, true);
  ASSERT_TRUE(RunUntilDone(done));
  ASSERT_TRUE(done.HasError());
  EXPECT_THROW(done.Get(), std::runtime_error);
}

TEST_F(RetryTest, TwoCallsWaitingForTheSameMessageBoxDoNotStackTheirMessages) {
  shell.holdMessages = true;
  auto first = Start("TTT", -1, true, false);
  auto second = Start("TTT", -1, true, false);
  Settle();
  const auto exits = [this] {
    return std::count(shell.steps.begin(), shell.steps.end(), "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_EXIT");
  };
  EXPECT_EQ(exits(), 1) << "the second waits while the first's box shows";
  Advance(2000);
  EXPECT_EQ(exits(), 1);
  shell.Confirm();
  Advance(300);
  EXPECT_EQ(exits(), 2) << "then shows its own";
  shell.Confirm();
  ASSERT_TRUE(RunUntilDone(first));
  ASSERT_TRUE(RunUntilDone(second));
  EXPECT_EQ(std::count(shell.steps.begin(), shell.steps.end(), "start scene"), 2);
}

TEST_F(RetryTest, APurchaseWhoseAnswerIsLostIsRetriedWithItsKeyAndAppliesOnce) {
  const Player p = SignUp("player-buys");
  const auto before = User(p);
  const std::string route = backend::RoutesUrl::URL_POST_PURCHASE_CONFIRMATION;
  // The backend applies the purchase and holds its answer back past the client's time-out.
  server->DelayRoute(route, std::chrono::milliseconds(2500));
  backend::WebRequestsDataProvider::TIMEOUT() = 1;
  std::vector<std::string> answers;
  auto done = DataManagerUtils::InvokeWithRetry(
      [&] {
        ++attempts;
        if (attempts == 2) server->DelayRoute(route, std::chrono::milliseconds(0));
        return provider.PostPurchaseConfirmation(route, p.Token, "offer-gold", "Google", "", "");
      },
      [&](const backend::PurchaseConfirmationResult&) { answers.push_back("success"); },
      [&](const ErrorData& error) { answers.push_back("error " + error.response); }, -1, false, true);
  ASSERT_TRUE(RunUntilDone(done));
  backend::WebRequestsDataProvider::TIMEOUT() = 20;
  EXPECT_EQ(attempts, 2u) << "a time-out is retried at once";
  EXPECT_EQ(answers, std::vector<std::string>{"success"});
  const auto after = User(p);
  EXPECT_EQ(after.gems, before.gems - 10) << "paid once";
  EXPECT_EQ(after.gold, before.gold + 500) << "given once";
  ASSERT_TRUE(done.Get().purchaseConfirmationData);
  EXPECT_EQ(done.Get().purchaseConfirmationData->user->gems, after.gems) << "the stored answer of the first attempt";

  // A new operation is a new purchase.
  attempts = 0;
  auto next = DataManagerUtils::InvokeWithRetry(
      [&] { return provider.PostPurchaseConfirmation(route, p.Token, "offer-gold", "Google", "", ""); }, {}, {}, -1, false,
      true);
  ASSERT_TRUE(RunUntilDone(next));
  EXPECT_EQ(User(p).gems, before.gems - 20);
  EXPECT_TRUE(backend::WebRequests::CurrentIdempotencyKey().empty()) << "the key is scoped to the call";
}

}  // namespace
}  // namespace backend_tests
