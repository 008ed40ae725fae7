/*
 * Filters log messages and sends them to stderr or, while capturing, to a list that callers read
 * back. The exception overloads format their error and go through Write, so the same switch and
 * filter apply to them.
 */
#include "platform/engine/Logger.h"

#include <cstdio>
#include <typeinfo>
#include <utility>

namespace engine {
namespace {

struct LoggerState {
  bool enabled = true;
  LogType filter = LogType::Exception;
  bool capturing = false;
  bool quiet = false;
  std::vector<LogEntry> captured;
};

// Built on first use, so logging works even from static initialisers elsewhere.
LoggerState& State() {
  static LoggerState state;
  return state;
}

// Exceptions always pass an error filter; otherwise lower numbers are more severe.
bool Passes(LogType type, LogType filter) {
  if (type == LogType::Exception) return true;
  // As a filter, Exception lets all types through; this is the default.
  if (filter == LogType::Exception) return true;
  return static_cast<int>(type) <= static_cast<int>(filter);
}

const char* Label(LogType type) {
  switch (type) {
    case LogType::Error: return "error";
    case LogType::Assert: return "assert";
    case LogType::Warning: return "warning";
    case LogType::Log: return "log";
    case LogType::Exception: return "exception";
  }
  return "log";
}

}  // namespace

void Logger::Write(LogType type, std::string_view message) {
  auto& s = State();
  if (!s.enabled || !Passes(type, s.filter)) return;
  if (s.capturing) {
    s.captured.push_back({type, std::string(message)});
    return;
  }
  // The length is passed because a string_view need not end in a null.
  std::fprintf(stderr, "%s: %.*s\n", Label(type), static_cast<int>(message.size()), message.data());
}

void Logger::LogException(const std::exception& error) {
  Write(LogType::Exception, std::string(typeid(error).name()) + ": " + error.what());
}

void Logger::LogException(std::exception_ptr error) {
  try {
    // Rethrowing gives access to the error behind the pointer; a null pointer logs nothing.
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    LogException(e);
  } catch (...) {
    Write(LogType::Exception, "unknown exception");
  }
}

void Logger::SetFilter(LogType filter) { State().filter = filter; }
void Logger::SetEnabled(bool enabled) { State().enabled = enabled; }

void Logger::BeginCapture() {
  State().capturing = true;
  State().captured.clear();
}

std::vector<LogEntry> Logger::EndCapture() {
  State().capturing = false;
  return std::exchange(State().captured, {});
}

// The reference follows the live list: later captured writes add to it and EndCapture empties it.
const std::vector<LogEntry>& Logger::Captured() { return State().captured; }

}  // namespace engine
