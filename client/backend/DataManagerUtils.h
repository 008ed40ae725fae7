#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

// What the parallel retried calls need from the layers above; the caller sets them.
struct RetryHooks {
  // The shared re-sign-in; absent: none is made.
  std::function<web::Future<web::Unit>()> signIn;
  // Shows the blocking retry message and ends when it is confirmed; none when the shared message
  // box is already showing (nothing is shown). Absent: no message.
  std::function<std::optional<web::Future<web::Unit>>()> showRetryMessage;
  // A real-time pause; absent: no pause.
  std::function<web::Future<web::Unit>(std::int32_t ms)> delay;
};

struct DataManagerUtils {
  static RetryHooks& MultipleRetryHooks();
  // Runs the calls side by side and again those that failed, up to 3 passes 1000 ms apart, with
  // one re-sign-in on an invalid session and one retry message. Success when no mandatory call
  // is left failing. An exception of a call's start ends it with that exception.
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
