#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "client/backend/Results.h"
#include "platform/web/Future.h"

namespace backend {

// One entry of a parallel backend load: a function that starts one call, and whether the load
// fails while it fails.
struct TaskData {
  using Call = std::function<web::Future<std::shared_ptr<const IResult>>()>;
  Call createTaskFn;
  bool mandatory = true;
  TaskData(Call create, bool isMandatory) : createTaskFn(std::move(create)), mandatory(isMandatory) {}
};

struct DataManagerUtils {
  using AnyResult = std::shared_ptr<const IResult>;

  // A backend call that survives a lost connection, a slow answer, an expired session and
  // transient failures: up to 3 attempts of `call`, waiting for connectivity, signing in first
  // when signed out, one token refresh on an invalid session (when allowed), one re-sign-in and
  // one retry message on other failures. Then `successCallback` with the record, or
  // `errorCallback` with the error, or (no error callback) the exit message and the start scene.
  // Every attempt's mutating requests carry one "Idempotency-Key" for the whole operation. With
  // `cancelOnChangeScene`, the end of the current scene ends it after its attempt, with no
  // callback. Delivers the last record received (a default one, status Error, when none came;
  // null for AnyResult). Waits run on the engine clock.
  template <class Call, class T = std::remove_cvref_t<decltype(std::declval<Call&>()().Get())>>
  static web::Future<T> InvokeWithRetry(Call call, std::type_identity_t<std::function<void(const T&)>> successCallback,
                                        std::type_identity_t<std::function<void(const ErrorData&)>> errorCallback,
                                        std::int32_t showSlowConnectionInTime, bool cancelOnChangeScene,
                                        bool allowRefreshToken) {
    std::function<web::Future<AnyResult>()> anyCall = [call = std::move(call)]() mutable {
      if constexpr (std::is_same_v<T, AnyResult>) {
        return call();
      } else {
        return call().Then([](const T& record) -> AnyResult { return std::make_shared<const T>(record); });
      }
    };
    std::function<void(const AnyResult&)> anySuccess;
    if (successCallback) {
      anySuccess = [successCallback = std::move(successCallback)](const AnyResult& record) {
        if constexpr (std::is_same_v<T, AnyResult>) successCallback(record);
        else successCallback(*std::static_pointer_cast<const T>(record));
      };
    }
    return InvokeWithRetryAny(std::move(anyCall), std::move(anySuccess), std::move(errorCallback),
                              showSlowConnectionInTime, cancelOnChangeScene, allowRefreshToken)
        .Then([](const AnyResult& last) -> T {
          if constexpr (std::is_same_v<T, AnyResult>) {
            return last;
          } else {
            if (!last) return T{};
            return *std::static_pointer_cast<const T>(last);
          }
        });
  }
  // The retried call over records of any type; null when no attempt finished.
  static web::Future<AnyResult> InvokeWithRetryAny(std::function<web::Future<AnyResult>()> call,
                                                   std::function<void(const AnyResult&)> successCallback,
                                                   std::function<void(const ErrorData&)> errorCallback,
                                                   std::int32_t showSlowConnectionInTime, bool cancelOnChangeScene,
                                                   bool allowRefreshToken);

  // The shared re-sign-in: one at a time for every caller ("ReSignIn"): clears the log-in and
  // signs in without messages; its outcome is not examined.
  static web::Future<web::Unit> SignIn();
  // The shared token refresh ("RefreshTokenAsync"); its result is not examined.
  static web::Future<web::Unit> RefreshToken();

  // Ends after `ms` milliseconds of the engine's real-time clock (at once for 0 or less).
  static web::Future<web::Unit> Delay(std::int32_t ms);
  // The shared message box with one button, no close by a tap outside, with background; ends
  // when it closes.
  static web::Future<bool> ShowBlockingMessage(const std::string& titleKey, const std::string& descriptionKey,
                                               const std::string& buttonKey);
  // Runs the calls side by side and again those that failed, up to 3 passes 1000 ms apart (engine
  // clock), with one shared re-sign-in on an invalid session and one retry message. Success when
  // no mandatory call is left failing. An exception of a call's start ends it with that exception.
  static web::Future<ResultType> InvokeWithRetryMultiple(const std::function<std::vector<TaskData>()>& createTaskFunctions);

  static void LogError(const std::string& text);
  // Reported as an exception: the response text + " (CONTEXT: '" + the route + "')".
  static void LogException(const ErrorData& error);
  // Reported as the line "Error: " + response + " (CONTEXT: '" + context + "')".
  static void Log(const ErrorData& error);
  // Milliseconds of a backend duration label ("1 min" .. "14d"), exact match; 0 otherwise.
  static double GetMillisecondsFromTimeString(const Text& timeString);
};

}  // namespace backend
