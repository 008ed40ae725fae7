/*
 * Repeats backend calls that failed, with a renewed session, a message box and pauses between
 * attempts. InvokeWithRetryMultiple starts a batch of requests together and repeats those that did
 * not succeed, driven by callbacks on a shared MultipleLoad. InvokeWithRetryAny runs one call in
 * the coroutine RunRetriedCall, which also deals with scene cancellation, a lost connection, the
 * slow-connection notice and the closing message. Both stop after three counted attempts and
 * report through a future. The interface is reached through ShellHooks, whose callbacks may be
 * unset.
 */
#include <exception>
#include <memory>
#include <utility>

#include "client/backend/Analytics.h"
#include "client/backend/Await.h"
#include "client/backend/DataManagerUtils.h"
#include "client/backend/DebugLog.h"
#include "client/backend/LoginDataManager.h"
#include "client/backend/RunOnceManager.h"
#include "client/backend/ShellHooks.h"
#include "client/backend/WebRequests.h"
#include "client/shell/ActionExtensions.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Task.h"

namespace backend {
namespace {

using ResultPtr = std::shared_ptr<const IResult>;

bool MessageVisible() {
  const auto& hooks = ShellHooks::Get();
  return hooks.isMessageVisible && hooks.isMessageVisible();
}

// The working state of one parallel load, kept alive by the callbacks of its current step.
struct MultipleLoad : std::enable_shared_from_this<MultipleLoad> {
  static constexpr std::int32_t maxRetries = 3;
  static constexpr std::int32_t delayMs = 1000;

  ResultType result = ResultType::Success;
  std::int32_t retries = 0;
  bool reSignInTried = false;
  bool retryShown = false;
  std::vector<TaskData> pendingTasksFn;
  // Parallel to pendingTasksFn while a pass runs: tasks[i] was started by entry i.
  std::vector<web::Future<ResultPtr>> tasks;
  web::Future<ResultType> done;

  void LoopTest() {
    // An empty list ends at once with Success. After a third pass that left a mandatory entry
    // undone, Error goes out here.
    if (pendingTasksFn.empty() || retries >= maxRetries) return done.Set(result);
    RunPass();
  }

  void RunPass() {
    result = ResultType::Success;
    tasks.clear();
    try {
      for (const auto& entry : pendingTasksFn) tasks.push_back(entry.createTaskFn());
    } catch (...) {
      // A createTaskFn that throws ends the whole load at once, whereas an exception held in a
      // request's future is one failed request, handled in PassEnded.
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
    // Backwards, so that erasing entry i leaves the lower indices matching their tasks. If entries
    // 0 and 2 of three succeeded, erasing 2 and then 0 leaves entry 1.
    for (std::size_t i = tasks.size(); i-- > 0;) {
      if (tasks[i].HasError()) {
        // The entry stays pending. When several requests threw, the one with the lowest index is
        // the one logged below.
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
      const std::string message = web::ExceptionMessage(thrown, "unknown");
      DebugLog::LogError("<color='red'>Error during tasks: " + message + "</color>");
    }
    tasks.clear();

    bool mandatoryLeft = false;
    for (const auto& entry : pendingTasksFn) mandatoryLeft = mandatoryLeft || entry.mandatory;
    // Optional entries are repeated only alongside a mandatory one: once no mandatory entry is
    // left, their failures are dropped and the load succeeds.
    if (!mandatoryLeft) return done.Set(ResultType::Success);

    auto self = shared_from_this();
    // One sign-in per load, followed by the next pass without a box or a pause. If the first pass
    // ends here and the others fail too, the second leads to the retry box and the third to Error.
    if (invalidSession && !reSignInTried) {
      reSignInTried = true;
      return DataManagerUtils::SignIn().OnDone([self](const web::Future<web::Unit>&) { self->LoopTest(); });
    }
    if (!retryShown) {
      retryShown = true;
      DataManagerUtils::LogError("Connection error (retry)");
      // Skipped while the shared box shows another message.
      if (!MessageVisible()) {
        return DataManagerUtils::ShowBlockingMessage("ERROR_CONNECTING_SERVER_TITLE", "ERROR_CONNECTING_SERVER_DESCRIPTION",
                                                     "BUTTON_RETRY")
            .OnDone([self](const web::Future<bool>&) { self->Pause(); });
      }
    }
    Pause();
  }

  void Pause() {
    auto self = shared_from_this();
    DataManagerUtils::Delay(delayMs).OnDone([self](const web::Future<web::Unit>&) { self->LoopTest(); });
  }
};

}  // namespace

web::Future<ResultType> DataManagerUtils::InvokeWithRetryMultiple(
    const std::function<std::vector<TaskData>()>& createTaskFunctions) {
  auto load = std::make_shared<MultipleLoad>();
  // Called once; later passes call createTaskFn again for the entries still pending.
  load->pendingTasksFn = createTaskFunctions();
  auto done = load->done;
  load->LoopTest();
  return done;
}

namespace {

constexpr std::int32_t maxRetries = 3;
constexpr std::int32_t delayMs = 1000;
constexpr std::int32_t checkInterval = 100;
constexpr std::int32_t messageWaitMs = 300;
// The transport's answer for a request that ran out of time, blank included.
const char* const RequestTimeout = "Request timeout ";

bool Connected() {
  // Without the hook the client counts as connected; otherwise RunRetriedCall would keep waiting
  // for a connection.
  const auto& hooks = ShellHooks::Get();
  return !hooks.isConnected || hooks.isConnected();
}


bool QuittingToStartScene() {
  const auto& hooks = ShellHooks::Get();
  return hooks.quittingToStartScene && hooks.quittingToStartScene();
}

// Waits in 300 ms steps while the shared message box shows, so two final messages never stack.
engine::Task<> WaitWhileMessageVisible() {
  while (MessageVisible()) {
    const auto pause = DataManagerUtils::Delay(messageWaitMs);
    co_await Await(pause);
  }
}

ErrorData ErrorOf(const DataManagerUtils::AnyResult& result) { return result ? result->GetError() : ErrorData(); }
bool Succeeded(const DataManagerUtils::AnyResult& result) {
  return result && result->GetStatus() == ResultType::Success;
}

struct RetriedCall {
  std::function<web::Future<DataManagerUtils::AnyResult>()> call;
  std::function<void(const DataManagerUtils::AnyResult&)> successCallback;
  // Decides the ending after a failure: when set, the caller deals with the error; when empty, the
  // exit box is shown.
  std::function<void(const ErrorData&)> errorCallback;
  // Milliseconds to wait before the slow-connection notice; zero or less turns it off.
  std::int32_t showSlowConnectionInTime = -1;
  bool cancelOnChangeScene = false;
  bool allowRefreshToken = true;
};

// The attempt loop and the final handling of one retried call; `done` gets the last record.
engine::Task<> RunRetriedCall(RetriedCall operation, web::Future<DataManagerUtils::AnyResult> done) {
  try {
    auto& hooks = ShellHooks::Get();
    Global::ActionExtensions::SafeInvoke(hooks.allowSlowConnectionMessage, true);
    engine::CancellationToken token;
    if (operation.cancelOnChangeScene && hooks.currentSceneCancellation) token = hooks.currentSceneCancellation();
    const auto cancelled = [&token] { return token.IsCancellationRequested(); };
    // One key for every attempt: a mutating call the backend applied but whose answer was lost
    // is answered again instead of applied twice.
    const std::string idempotencyKey = AnalyticsUtils::GenerateId();

    std::int32_t retries = 0;
    bool reSignInTried = false;
    bool refreshTokenTried = false;
    bool retryShown = false;
    DataManagerUtils::AnyResult result;

    // Counts finished requests, not rounds of the loop. If each attempt fails with an ordinary
    // error, the first leads to the loading hook and a sign-in, the second to the retry box and a
    // 1000 ms pause, and the third leaves the loop.
    while (retries < maxRetries) {
      if (cancelled()) break;
      // Waiting for a connection uses up no attempt. The cancellation test above runs again on
      // each round, so a scene change can end the wait.
      if (!Connected()) {
        const auto wait = DataManagerUtils::Delay(delayMs);
        co_await Await(wait);
        continue;
      }
      if (!LoginDataManager::Instance()->IsSignedIn()) {
        const auto signIn = DataManagerUtils::SignIn();
        co_await Await(signIn);
      }

      web::Future<DataManagerUtils::AnyResult> request;
      {
        WebRequests::IdempotencyScope scope(idempotencyKey);
        request = operation.call();
      }
      bool showingSlowConnection = false;
      if (operation.showSlowConnectionInTime > 0) {
        std::int32_t callTime = 0;
        // Polls in steps of 100 ms, so a limit of 250 gives the notice after three polls, at about
        // 300 ms, if the request is still running.
        while (!request.IsDone() && callTime < operation.showSlowConnectionInTime) {
          const auto poll = DataManagerUtils::Delay(checkInterval);
          co_await Await(poll);
          callTime += checkInterval;
        }
        if (!request.IsDone()) {
          Global::ActionExtensions::SafeInvoke(hooks.setForceShowSlowConnection, true);
          showingSlowConnection = true;
        }
      }
      result = co_await Await(request);
      retries += 1;
      if (showingSlowConnection) Global::ActionExtensions::SafeInvoke(hooks.setForceShowSlowConnection, false);

      // The third attempt leaves here whatever its error, so an invalid session on it goes to the
      // common ending and not to the quit box.
      if (Succeeded(result) || retries >= maxRetries) break;
      const ErrorData error = ErrorOf(result);
      // A timeout goes straight to the next attempt, without loading hook, sign-in or box, though
      // it has used one up. The text must match to the last blank.
      if (error.response == RequestTimeout) continue;
      if (cancelled()) break;

      if (error.code == ErrorCode::InvalidSession) {
        // The first invalid session leads to a token refresh and the second ends the call; without
        // allowRefreshToken the first one does. This ending runs neither callback: the caller sees
        // the failure in the future's result.
        if (refreshTokenTried || !operation.allowRefreshToken) {
          // The session is lost: the player can only quit.
          DataManagerUtils::LogException(error);
          Global::ActionExtensions::SafeInvoke(hooks.hideLoading);
          co_await WaitWhileMessageVisible();
          if (!QuittingToStartScene()) {
            const auto confirmed = DataManagerUtils::ShowBlockingMessage(
                "ERROR_INVALID_SESSION_TITLE", "ERROR_INVALID_SESSION_DESCRIPTION", "BUTTON_QUIT");
            const bool quit = co_await Await(confirmed);
            if (quit) Global::ActionExtensions::SafeInvoke(hooks.quitApplication);
          }
          done.Set(result);
          co_return;
        }
        refreshTokenTried = true;
        const auto refresh = DataManagerUtils::RefreshToken();
        co_await Await(refresh);
        continue;
      }

      Global::ActionExtensions::SafeInvoke(hooks.showLoading);
      if (!reSignInTried) {
        const auto signIn = DataManagerUtils::SignIn();
        co_await Await(signIn);
        reSignInTried = true;
        continue;
      }
      if (!retryShown) {
        DataManagerUtils::LogError("Connection error (retry)");
        if (!MessageVisible()) {
          const auto confirmed = DataManagerUtils::ShowBlockingMessage(
              "ERROR_CONNECTING_SERVER_TITLE", "ERROR_CONNECTING_SERVER_DESCRIPTION", "BUTTON_RETRY");
          co_await Await(confirmed);
        }
        retryShown = true;
      }
      const auto pause = DataManagerUtils::Delay(delayMs);
      co_await Await(pause);
    }

    Global::ActionExtensions::SafeInvoke(hooks.hideLoading);
    // Applies to a request that succeeded as well: after cancellation neither callback runs, but
    // the future still gets the last result.
    if (cancelled()) {
      done.Set(result);
      co_return;
    }
    if (Succeeded(result)) {
      Global::ActionExtensions::SafeInvoke(operation.successCallback, result);
      Global::ActionExtensions::SafeInvoke(hooks.allowSlowConnectionMessage, false);
    } else if (operation.errorCallback) {
      const ErrorData error = ErrorOf(result);
      DataManagerUtils::LogException(error);
      operation.errorCallback(error);
      Global::ActionExtensions::SafeInvoke(hooks.allowSlowConnectionMessage, false);
    } else {
      DataManagerUtils::LogError("Connection error (quit)");
      co_await WaitWhileMessageVisible();
      if (!QuittingToStartScene()) {
        const auto confirmed = DataManagerUtils::ShowBlockingMessage(
            "ERROR_CONNECTING_SERVER_TITLE", "ERROR_CONNECTING_SERVER_DESCRIPTION", "BUTTON_EXIT");
        const bool exit = co_await Await(confirmed);
        if (exit) Global::ActionExtensions::SafeInvoke(hooks.quitToStartScene);
      }
    }
    // Set last, so a caller waiting on the future goes on after the callback has run or the exit
    // box has been answered.
    done.Set(result);
  } catch (...) {
    done.Fail(std::current_exception());
  }
}

engine::Task<> RunDelay(std::int32_t ms, web::Future<web::Unit> done) {
  co_await engine::Delay(ms);
  done.Set({});
}

}  // namespace

web::Future<DataManagerUtils::AnyResult> DataManagerUtils::InvokeWithRetryAny(
    std::function<web::Future<AnyResult>()> call, std::function<void(const AnyResult&)> successCallback,
    std::function<void(const ErrorData&)> errorCallback, std::int32_t showSlowConnectionInTime, bool cancelOnChangeScene,
    bool allowRefreshToken) {
  web::Future<AnyResult> done;
  RunRetriedCall({std::move(call), std::move(successCallback), std::move(errorCallback), showSlowConnectionInTime,
                  cancelOnChangeScene, allowRefreshToken},
                 done);
  return done;
}

web::Future<web::Unit> DataManagerUtils::SignIn() {
  return RunOnceManager::RunOncePerKey("ReSignIn", [] {
    auto* login = LoginDataManager::Instance();
    login->ClearLogin();
    // The outcome is dropped, so the retry loops learn whether the sign-in helped from their next
    // attempt.
    return login->SignIn(true).Then([](ResultType) { return web::Unit{}; });
  });
}

web::Future<web::Unit> DataManagerUtils::RefreshToken() {
  return RunOnceManager::RunOncePerKey("RefreshTokenAsync", [] {
    return LoginDataManager::Instance()->RefreshTokenAsync().Then([](const RefreshTokenResult&) { return web::Unit{}; });
  });
}

web::Future<web::Unit> DataManagerUtils::Delay(std::int32_t ms) {
  if (ms <= 0) return web::Future<web::Unit>::FromValue({});
  // Throws without an engine: a wait that ended at once would spin the retry loops.
  (void)engine::Engine::Get();
  web::Future<web::Unit> done;
  RunDelay(ms, done);
  return done;
}

web::Future<bool> DataManagerUtils::ShowBlockingMessage(const std::string& titleKey, const std::string& descriptionKey,
                                                        const std::string& buttonKey) {
  const auto& hooks = ShellHooks::Get();
  // Without the hook the answer is true at once, as if the button had been pressed, so the loops
  // go on and the quit and exit branches call their hooks.
  if (!hooks.showMessage) return web::Future<bool>::FromValue(true);
  return hooks.showMessage(titleKey, descriptionKey, buttonKey, false, true);
}

}  // namespace backend
