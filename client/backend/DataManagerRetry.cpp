#include <exception>
#include <memory>
#include <utility>

#include "client/backend/DataManagerUtils.h"
#include "client/backend/DebugLog.h"

namespace backend {
namespace {

using ResultPtr = std::shared_ptr<const IResult>;

// The working state of one parallel load, kept alive by the callbacks of its current step.
struct MultipleLoad : std::enable_shared_from_this<MultipleLoad> {
  static constexpr std::int32_t maxRetries = 3;
  static constexpr std::int32_t delayMs = 1000;

  ResultType result = ResultType::Success;
  std::int32_t retries = 0;
  bool reSignInTried = false;
  bool retryShown = false;
  std::vector<TaskData> pendingTasksFn;
  std::vector<web::Future<ResultPtr>> tasks;
  web::Future<ResultType> done;
  RetryHooks hooks;

  void LoopTest() {
    if (pendingTasksFn.empty() || retries >= maxRetries) return done.Set(result);
    RunPass();
  }

  void RunPass() {
    result = ResultType::Success;
    tasks.clear();
    try {
      for (const auto& entry : pendingTasksFn) tasks.push_back(entry.createTaskFn());
    } catch (...) {
      return done.Fail(std::current_exception());
    }
    auto remaining = std::make_shared<std::size_t>(tasks.size());
    if (*remaining == 0) return PassEnded();
    auto self = shared_from_this();
    // A copy: a request already done ends the pass inside OnDone, which starts the next one.
    const auto pass = tasks;
    for (const auto& task : pass) {
      task.OnDone([self, remaining](const web::Future<ResultPtr>&) {
        if (--*remaining == 0) self->PassEnded();
      });
    }
  }

  void PassEnded() {
    bool invalidSession = false;
    // Every request of the pass counts it, also one that ended with an exception: a request that
    // keeps throwing must not retry for ever.
    retries += 1;
    std::exception_ptr thrown;
    for (std::size_t i = tasks.size(); i-- > 0;) {
      if (tasks[i].HasError()) {
        thrown = tasks[i].Error();
        continue;
      }
      const ResultPtr& outcome = tasks[i].Get();
      if (outcome && outcome->GetStatus() == ResultType::Success) {
        pendingTasksFn.erase(pendingTasksFn.begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      result = ResultType::Error;
      const ErrorData error = outcome ? outcome->GetError() : ErrorData("no result", "");
      if (error.code == ErrorCode::InvalidSession) invalidSession = true;
      DataManagerUtils::Log(error);
    }
    if (thrown) {
      result = ResultType::Error;
      std::string message = "unknown";
      try {
        std::rethrow_exception(thrown);
      } catch (const std::exception& e) {
        message = e.what();
      } catch (...) {
      }
      DebugLog::LogError("<color='red'>Error during tasks: " + message + "</color>");
    }
    tasks.clear();

    bool mandatoryLeft = false;
    for (const auto& entry : pendingTasksFn) mandatoryLeft = mandatoryLeft || entry.mandatory;
    if (!mandatoryLeft) return done.Set(ResultType::Success);

    auto self = shared_from_this();
    if (invalidSession && !reSignInTried && hooks.signIn) {
      reSignInTried = true;
      return hooks.signIn().OnDone([self](const web::Future<web::Unit>&) { self->LoopTest(); });
    }
    if (!retryShown) {
      retryShown = true;
      DataManagerUtils::LogError("Connection error (retry)");
      if (hooks.showRetryMessage) {
        if (auto confirmed = hooks.showRetryMessage()) {
          return confirmed->OnDone([self](const web::Future<web::Unit>&) { self->Pause(); });
        }
      }
    }
    Pause();
  }

  void Pause() {
    if (!hooks.delay) return LoopTest();
    auto self = shared_from_this();
    hooks.delay(delayMs).OnDone([self](const web::Future<web::Unit>&) { self->LoopTest(); });
  }
};

}  // namespace

RetryHooks& DataManagerUtils::MultipleRetryHooks() {
  static RetryHooks hooks;
  return hooks;
}

web::Future<ResultType> DataManagerUtils::InvokeWithRetryMultiple(
    const std::function<std::vector<TaskData>()>& createTaskFunctions) {
  auto load = std::make_shared<MultipleLoad>();
  load->hooks = MultipleRetryHooks();
  load->pendingTasksFn = createTaskFunctions();
  auto done = load->done;
  load->LoopTest();
  return done;
}

}  // namespace backend
