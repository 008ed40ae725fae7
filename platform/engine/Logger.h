#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType : int { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

struct LogEntry {
  LogType type;
  std::string message;
};

// The engine logger. Entries below the filter are dropped; kept entries go to stderr and,
// while a capture is on, to the capture list, which tests read.
class Logger {
 public:
  static void Log(std::string_view message) { Write(LogType::Log, message); }
  static void LogWarning(std::string_view message) { Write(LogType::Warning, message); }
  static void LogError(std::string_view message) { Write(LogType::Error, message); }
  // The exception's type and message.
  static void LogException(const std::exception& error);
  static void LogException(std::exception_ptr error);
  static void Write(LogType type, std::string_view message);

  // Drops entries less severe than the filter (Error is the strictest; Exception keeps all).
  // Exceptions always pass.
  static void SetFilter(LogType filter);
  static void SetEnabled(bool enabled);

  static void BeginCapture();
  static std::vector<LogEntry> EndCapture();
  [[nodiscard]] static const std::vector<LogEntry>& Captured();
};

}  // namespace engine
