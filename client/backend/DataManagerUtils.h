#pragma once

#include <string>

#include "client/backend/Results.h"

namespace backend {

struct DataManagerUtils {
  static void LogError(const std::string& text);
  // Reported as an exception: the response text + " (CONTEXT: '" + the route + "')".
  static void LogException(const ErrorData& error);
  // Reported as the line "Error: " + response + " (CONTEXT: '" + context + "')".
  static void Log(const ErrorData& error);
  // Milliseconds of a backend duration label ("1 min" .. "14d"), exact match; 0 otherwise.
  static double GetMillisecondsFromTimeString(const Text& timeString);
};

}  // namespace backend
