#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/backend/Analytics.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/DebugLog.h"

namespace backend {
namespace {

using ResultPtr = std::shared_ptr<const IResult>;

ResultPtr Outcome(char code) {
  auto result = std::make_shared<DefaultResult>();
  result->status = code == 'S' ? ResultType::Success : ResultType::Error;
  if (code == 'I') result->error = ErrorData(ErrorCode::InvalidSession);
  if (code == 'E') result->error = ErrorData("500 down", "route");
  return result;
}

class RecordingAnalytics : public IAnalyticsService {
 public:
  std::vector<std::string> lines;
  void Log(const std::string& text) override { lines.push_back("log:" + text); }
  void LogError(const std::string& text) override { lines.push_back("error:" + text); }
  void LogException(const std::string& message) override { lines.push_back("exception:" + message); }
  void LogNetworkRequest(const std::string&, const std::string&, std::int64_t, std::int64_t, std::uint64_t) override {}
};

// Calls answer from a script: one letter per pass (S success, E error, I invalid session, X an
// exception). Every step of the operation lands in `steps`, in order.
class RetryMultipleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AnalyticsBridge::SetService(&analytics);
    DebugLog::SetSink([this](DebugLog::Level, const std::string& line) { steps.push_back("debug:" + line); }, true);
    auto& hooks = DataManagerUtils::MultipleRetryHooks();
    hooks.signIn = [this] {
      steps.push_back("sign-in");
      return web::Future<web::Unit>::FromValue({});
    };
    hooks.showRetryMessage = [this]() -> std::optional<web::Future<web::Unit>> {
      steps.push_back("message");
      if (boxBusy) return std::nullopt;
      return web::Future<web::Unit>::FromValue({});
    };
    hooks.delay = [this](std::int32_t ms) {
      steps.push_back("pause " + std::to_string(ms));
      return web::Future<web::Unit>::FromValue({});
    };
  }
  void TearDown() override {
    DataManagerUtils::MultipleRetryHooks() = {};
    AnalyticsBridge::SetService(nullptr);
    DebugLog::SetSink({}, false);
  }

  TaskData Call(const std::string& name, std::string script, bool mandatory) {
    return TaskData(
        [this, name, script] {
          const auto pass = calls[name]++;
          steps.push_back(name);
          const char code = pass < static_cast<int>(script.size()) ? script[pass] : script.back();
          if (code == 'X') return web::Future<ResultPtr>::FromError(std::make_exception_ptr(std::runtime_error("boom")));
          return web::Future<ResultPtr>::FromValue(Outcome(code));
        },
        mandatory);
  }

  ResultType Run(std::vector<TaskData> set) {
    int factoryCalls = 0;
    auto future = DataManagerUtils::InvokeWithRetryMultiple([&] {
      ++factoryCalls;
      return set;
    });
    EXPECT_TRUE(future.IsDone());
    EXPECT_EQ(factoryCalls, 1);
    return future.Get();
  }

  RecordingAnalytics analytics;
  std::vector<std::string> steps;
  std::map<std::string, int> calls;
  bool boxBusy = false;
};

TEST_F(RetryMultipleTest, PassesRetryOnlyWhatFailedAndOnlyMandatoryCallsDecide) {
  struct Case {
    const char* why;
    std::vector<std::tuple<std::string, std::string, bool>> set;  // name, script, mandatory
    ResultType result;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {"all succeed at once", {{"a", "S", true}, {"b", "S", true}}, ResultType::Success, {"a", "b"}},
      {"an optional failure alone is dropped", {{"a", "S", true}, {"lb", "E", false}}, ResultType::Success,
       {"a", "lb"}},
      {"the optional call is retried beside the mandatory one",
       {{"a", "ES", true}, {"lb", "E", false}},
       ResultType::Success,
       {"a", "lb", "message", "pause 1000", "a", "lb"}},
      {"a mandatory call failing every pass",
       {{"a", "E", true}},
       ResultType::Error,
       {"a", "message", "pause 1000", "a", "pause 1000", "a", "pause 1000"}},
      {"an invalid session signs in again once, without a pause",
       {{"a", "IIE", true}},
       ResultType::Error,
       {"a", "sign-in", "a", "message", "pause 1000", "a", "pause 1000"}},
      {"order kept while successes leave",
       {{"a", "S", true}, {"b", "ES", true}, {"c", "S", true}, {"d", "EES", true}},
       ResultType::Success,
       {"a", "b", "c", "d", "message", "pause 1000", "b", "d", "pause 1000", "d"}},
      {"an empty set", {}, ResultType::Success, {}},
  };
  for (const auto& c : cases) {
    steps.clear();
    calls.clear();
    std::vector<TaskData> set;
    for (const auto& [name, script, mandatory] : c.set) set.push_back(Call(name, script, mandatory));
    EXPECT_EQ(Run(set), c.result) << c.why;
    EXPECT_EQ(steps, c.steps) << c.why;
  }
}

TEST_F(RetryMultipleTest, FailuresAreLoggedAndTheRetryMessageIsHandledOnceEvenWhenTheBoxIsBusy) {
  boxBusy = true;
  EXPECT_EQ(Run({Call("a", "E", true)}), ResultType::Error);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "message"), 1);
  const std::vector<std::string> expected = {
      "log:Error: 500 down (CONTEXT: 'route')", "error:Connection error (retry)",
      "log:Error: 500 down (CONTEXT: 'route')", "log:Error: 500 down (CONTEXT: 'route')"};
  EXPECT_EQ(analytics.lines, expected);
}

TEST_F(RetryMultipleTest, ARequestEndingWithAnExceptionIsRetriedAndStillEndsAfterThreePasses) {
  EXPECT_EQ(Run({Call("a", "X", true), Call("b", "S", true)}), ResultType::Error);
  EXPECT_EQ(calls["a"], 3);
  EXPECT_EQ(calls["b"], 1) << "the successful one left in the first pass";
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "debug:<color='red'>Error during tasks: boom</color>"), 3);

  calls.clear();
  EXPECT_EQ(Run({Call("a", "XS", true)}), ResultType::Success);
  EXPECT_EQ(calls["a"], 2);
}

TEST_F(RetryMultipleTest, AnExceptionStartingACallEndsTheOperationWithIt) {
  std::vector<TaskData> set = {Call("a", "E", true), TaskData([]() -> web::Future<ResultPtr> {
                                                                throw std::logic_error("cannot start");
                                                              },
                                                              true)};
  auto future = DataManagerUtils::InvokeWithRetryMultiple([&] { return set; });
  ASSERT_TRUE(future.HasError());
  EXPECT_THROW(future.Get(), std::logic_error);
}

TEST_F(RetryMultipleTest, ThePassWaitsForEveryRequestAndTheNextWaitsForThePause) {
  std::vector<web::Future<ResultPtr>> open;
  web::Future<web::Unit> pause;
  DataManagerUtils::MultipleRetryHooks().delay = [&](std::int32_t) { return pause; };
  DataManagerUtils::MultipleRetryHooks().showRetryMessage = {};
  auto held = [&](const char* name) {
    return TaskData(
        [&, name] {
          steps.push_back(name);
          open.emplace_back();
          return open.back();
        },
        true);
  };
  auto future = DataManagerUtils::InvokeWithRetryMultiple([&] { return std::vector<TaskData>{held("a"), held("b")}; });
  EXPECT_EQ(steps, (std::vector<std::string>{"a", "b"})) << "both started before either answered";
  open[1].Set(Outcome('S'));
  open[0].Set(Outcome('E'));
  EXPECT_EQ(steps.size(), 2u) << "the next pass waits for the pause";
  pause.Set({});
  EXPECT_EQ(steps, (std::vector<std::string>{"a", "b", "a"}));
  open[2].Set(Outcome('S'));
  ASSERT_TRUE(future.IsDone());
  EXPECT_EQ(future.Get(), ResultType::Success);
}

}  // namespace
}  // namespace backend
