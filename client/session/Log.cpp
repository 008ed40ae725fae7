/*
 * Turns a value, or a format with arguments, into one line of text and sends it to the message
 * list, the engine log or both. Callers pass through IsWritten, which compares the group's
 * threshold with the line's level, before Emit builds and routes the line. The formatting
 * functions hold no state; the thresholds and output switches are fields of Log and may change
 * between lines.
 */
#include "client/session/Log.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <typeinfo>

#include "client/shell/ListPool.h"
#include "client/shell/TypeName.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"

namespace Services {

std::string ToLogText(std::string_view text) { return std::string(text); }

// typeid on a reference to a polymorphic type gives the object's own class, so a std::out_of_range
// passed as std::exception is still named as such.
std::string ToLogText(const std::exception& error) { return client::FullTypeName(typeid(error)) + ": " + error.what(); }

std::string ToLogText(bool value) { return value ? "true" : "false"; }

std::string FormatLogText(std::string_view format, const std::vector<std::string>& arguments) {
  std::string out;
  out.reserve(format.size());
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // Doubled braces are taken first, so "{{0}}" comes out as "{0}" and its number is never looked
    // up.
    if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c == '{') {
      const std::size_t close = format.find('}', i + 1);
      std::size_t index = 0;
      // At least one and at most nine digits: "{}" stays as written, and the index below cannot
      // overflow.
      bool digits = close != std::string_view::npos && close > i + 1 && close - i <= 10;
      for (std::size_t k = i + 1; digits && k < close; ++k) {
        if (format[k] < '0' || format[k] > '9') {
          digits = false;
        } else {
          index = index * 10 + static_cast<std::size_t>(format[k] - '0');
        }
      }
      if (digits && index < arguments.size()) {
        out += arguments[index];
        i = close;
        continue;
      }
    }
    out += c;
  }
  return out;
}

std::size_t Log::Index(ELogGroup group) {
  const int number = static_cast<int>(group);
  if (number < 0 || number >= GroupCount) {
    throw std::out_of_range("Log group " + std::to_string(number) + " is outside 0-127");
  }
  return static_cast<std::size_t>(number);
}

bool Log::IsWritten(ELogGroup group, ELogSeverity level) const {
  // With a threshold of Warning (3), Error (2) passes and Info (4) is dropped.
  if (static_cast<int>(Severity[Index(group)]) < static_cast<int>(level)) return false;
  return OutputToEngineLog || SaveMessages;
}

void Log::Write(ELogGroup group, ELogSeverity level, std::string_view message) {
  if (IsWritten(group, level)) Emit(level, message);
}

namespace {

// "[HH:mm:ss.fff]" of the local time of day.
void AppendTimeOfDay(std::string& line) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "[%02d:%02d:%02d.%03d]", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(millis));
  line += buffer;
}

}  // namespace

void Log::Emit(ELogSeverity level, std::string_view message) {
  std::unique_ptr<std::string> builder = Pool<std::string>::Get();
  // A pooled string may still hold an earlier line's text.
  builder->clear();
  bool prefixed = false;
  if (EnableFrameCount) {
    if (engine::Engine* engine = engine::Engine::Current(); engine != nullptr) {
      *builder += "[" + std::to_string(engine->GetTime().FrameCount()) + "]";
      prefixed = true;
    }
  }
  if (EnableTimeStamp) {
    AppendTimeOfDay(*builder);
    prefixed = true;
  }
  if (prefixed) *builder += ' ';
  *builder += message;
  // Copied out so the pooled string goes back before the outputs run; a line logged from within
  // them can then take it again.
  const std::string line = *builder;
  Pool<std::string>::Return(std::move(builder));

  if (SaveMessages) Messages.push_back(line);
  if (!OutputToEngineLog) return;
  switch (level) {
    case ELogSeverity::Info: engine::Logger::Log(line); break;
    case ELogSeverity::Warning: engine::Logger::LogWarning(line); break;
    default: engine::Logger::LogError(line); break;
  }
}

}  // namespace Services
