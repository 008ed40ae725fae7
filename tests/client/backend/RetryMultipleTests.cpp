#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/backend/DataManagerUtils.h"
#include "tests/client/backend/SessionFixture.h"

namespace backend_tests {
namespace {

using backend::DataManagerUtils;
using backend::ResultType;
using backend::TaskData;
using ResultPtr = std::shared_ptr<const backend::IResult>;

ResultPtr Outcome(char code) {
  auto result = std::make_shared<backend::DefaultResult>();
  result->status = code == 'S' ? ResultType::Success : ResultType::Error;
  if (code == 'I') result->error = backend::ErrorData(backend::ErrorCode::InvalidSession);
  if (code == 'E') result->error = backend::ErrorData("500 down", "route");
  return result;
}

// Calls answer from a script: one letter per pass (S success, E error, I invalid session, X an
// exception). Every request, sign-in and message lands in the shell's steps, requests with the
// time they were made.
class RetryMultipleTest : public SessionTest {
 protected:
  TaskData Call(const std::string& name, std::string script, bool mandatory) {
    return TaskData(
        [this, name, script] {
          const auto pass = calls[name]++;
          shell.steps.push_back(name + shell.Stamp());
          const char code = pass < static_cast<int>(script.size()) ? script[pass] : script.back();
          if (code == 'X') return web::Future<ResultPtr>::FromError(std::make_exception_ptr(std::runtime_error("boom")));
          return web::Future<ResultPtr>::FromValue(Outcome(code));
        },
        mandatory);
  }

  // Runs the set to its end; the last step is when it ended.
  ResultType Run(std::vector<TaskData> set) {
    int factoryCalls = 0;
    auto future = DataManagerUtils::InvokeWithRetryMultiple([&] {
      ++factoryCalls;
      return set;
    });
    EXPECT_TRUE(RunUntilDone(future));
    shell.steps.push_back("done" + shell.Stamp());
    EXPECT_EQ(factoryCalls, 1);
    return future.Get();
  }

  std::map<std::string, int> calls;
};

TEST_F(RetryMultipleTest, PassesRetryOnlyWhatFailedAndOnlyMandatoryCallsDecide) {
  const std::string retry = "message ERROR_CONNECTING_SERVER_TITLE / BUTTON_RETRY";
  struct Case {
    const char* why;
    std::vector<std::tuple<std::string, std::string, bool>> set;  // name, script, mandatory
    ResultType result;
    std::vector<std::string> steps;
  };
  const std::vector<Case> cases = {
      {"all succeed at once", {{"a", "S", true}, {"b", "S", true}}, ResultType::Success, {"a @0", "b @0", "done @0"}},
      {"an optional failure alone is dropped", {{"a", "S", true}, {"lb", "E", false}}, ResultType::Success,
       {"a @0", "lb @0", "done @0"}},
      {"the optional call is retried beside the mandatory one",
       {{"a", "ES", true}, {"lb", "E", false}},
       ResultType::Success,
       {"a @0", "lb @0", retry, "a @1000", "lb @1000", "done @1000"}},
      {"a mandatory call failing every pass, with the pause after the last pass too",
       {{"a", "E", true}},
       ResultType::Error,
       {"a @0", retry, "a @1000", "a @2000", "done @3000"}},
      {"an invalid session signs in again once, without a pause",
       {{"a", "IIE", true}},
       ResultType::Error,
       {"a @0", "sign-in", "a @0", retry, "a @1000", "done @2000"}},
      {"order kept while successes leave",
       {{"a", "S", true}, {"b", "ES", true}, {"c", "S", true}, {"d", "EES", true}},
       ResultType::Success,
       {"a @0", "b @0", "c @0", "d @0", retry, "b @1000", "d @1000", "d @2000", "done @2000"}},
      {"an empty set", {}, ResultType::Success, {"done @0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    shell.steps.clear();
    shell.nowMs = 0;
    calls.clear();
    std::vector<TaskData> set;
    for (const auto& [name, script, mandatory] : c.set) set.push_back(Call(name, script, mandatory));
    EXPECT_EQ(Run(set), c.result);
    EXPECT_EQ(shell.steps, c.steps);
  }
}

TEST_F(RetryMultipleTest, FailuresAreLoggedAndTheRetryMessageIsHandledOnceEvenWhenTheBoxIsBusy) {
  shell.messageVisible = true;
  EXPECT_EQ(Run({Call("a", "E", true)}), ResultType::Error);
  EXPECT_EQ(shell.steps, (std::vector<std::string>{"a @0", "a @1000", "a @2000", "done @3000"}))
      << "no message over a busy box, the pauses all the same";
  const std::vector<std::string> expected = {
      "log:Error: 500 down (CONTEXT: 'route')", "error:Connection error (retry)",
      "log:Error: 500 down (CONTEXT: 'route')", "log:Error: 500 down (CONTEXT: 'route')"};
  EXPECT_EQ(analytics.lines, expected);
}

TEST_F(RetryMultipleTest, ARequestEndingWithAnExceptionIsRetriedAndStillEndsAfterThreePasses) {
  EXPECT_EQ(Run({Call("a", "X", true), Call("b", "S", true)}), ResultType::Error);
  EXPECT_EQ(calls["a"], 3);
  EXPECT_EQ(calls["b"], 1) << "the successful one left in the first pass";
  EXPECT_EQ(std::count(debugLines.begin(), debugLines.end(), "<color='red'>Error during tasks: boom</color>"), 3);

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
  shell.messageVisible = true;
  std::vector<web::Future<ResultPtr>> open;
  auto held = [&](const char* name) {
    return TaskData(
        [&, name] {
          shell.steps.push_back(name + shell.Stamp());
          open.emplace_back();
          return open.back();
        },
        true);
  };
  auto future = DataManagerUtils::InvokeWithRetryMultiple([&] { return std::vector<TaskData>{held("a"), held("b")}; });
  EXPECT_EQ(shell.steps, (std::vector<std::string>{"a @0", "b @0"})) << "both started before either answered";
  Advance(500);
  open[1].Set(Outcome('S'));
  EXPECT_EQ(shell.steps.size(), 2u) << "the pass waits for every request";
  open[0].Set(Outcome('E'));
  Advance(999);
  EXPECT_EQ(shell.steps.size(), 2u) << "the next pass waits for the pause";
  Advance(2);
  EXPECT_EQ(shell.steps, (std::vector<std::string>{"a @0", "b @0", "a @1500"}));
  open[2].Set(Outcome('S'));
  ASSERT_TRUE(future.IsDone());
  EXPECT_EQ(future.Get(), ResultType::Success);
}

}  // namespace
}  // namespace backend_tests
