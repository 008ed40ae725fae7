#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "platform/lockstep/FixedPoint.h"

namespace lockstep {

// Error and Warning for refusals and bad data; Info is the plain severity.
enum class LogSeverity : std::uint8_t { Error, Warning, Info };

struct LogLine {
  LogSeverity Severity;
  std::string Text;
};

// The simulation log. Placeholders number the arguments: "{0}", "{1}" (fmt syntax, so "{0:X}" and
// "{{" work too). A call without arguments logs its text verbatim; a format string that does not
// fit its arguments logs the raw format string, so logging never throws a formatting error.
//
// A line goes to the calling thread's innermost LogCapture, otherwise to the process-wide default
// sink: stderr, one line prefixed "error: ", "warning: " or "info: ".
class Log {
 public:
  template <typename... Args>
  static void Error(std::string_view format, const Args&... args) {
    Write(LogSeverity::Error, format, args...);
  }
  template <typename... Args>
  static void Warning(std::string_view format, const Args&... args) {
    Write(LogSeverity::Warning, format, args...);
  }
  template <typename... Args>
  static void Info(std::string_view format, const Args&... args) {
    Write(LogSeverity::Info, format, args...);
  }

 private:
  template <typename... Args>
  static void Write(LogSeverity severity, std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
      WriteText(severity, format);
    } else {
      WriteFormatted(severity, format, fmt::make_format_args(args...));
    }
  }
  static void WriteFormatted(LogSeverity severity, std::string_view format, fmt::format_args args);
  static void WriteText(LogSeverity severity, std::string_view text);
};

// Collects the calling thread's log lines while it lives, instead of the default sink, and
// reinstates the previous capture (or the default) when destroyed. Captures nest; other threads'
// lines are not collected.
class LogCapture {
 public:
  LogCapture();
  virtual ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  [[nodiscard]] const std::vector<LogLine>& Lines() const { return lines_; }

 protected:
  // Keeps one line; a capture that keeps its lines elsewhere (or none) replaces it, and Lines()
  // then holds nothing.
  virtual void Add(LogSeverity severity, std::string_view text);

 private:
  friend class Log;

  LogCapture* previous_;
  std::vector<LogLine> lines_;
};

}  // namespace lockstep

// A fixed-point argument is written as FixedPoint::ToString writes it, straight into the line.
// It takes no format options (fmt refuses any as an unknown specifier).
template <>
struct fmt::formatter<lockstep::FixedPoint> {
  constexpr auto parse(fmt::format_parse_context& context) { return context.begin(); }
  auto format(lockstep::FixedPoint value, fmt::format_context& context) const {
    char text[lockstep::FixedPoint::TextCapacity];
    const std::size_t length = value.WriteText(text);
    auto out = context.out();
    for (std::size_t i = 0; i < length; ++i) *out++ = text[i];
    return out;
  }
};
