#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "client/shell/IService.h"

namespace Services {

// Which area of the networking services wrote a line.
enum class ELogGroup : int { None = 0, Chat = 1, Realtime = 2, Network = 3, Messages = 4, Matchmaking = 5, Lobby = 6, Party = 7 };

// A line's level, and a group's threshold: a line is written when the threshold is at least its
// level (None passes nothing).
enum class ELogSeverity : int { None = 0, Exception = 1, Error = 2, Warning = 3, Info = 4 };

// The text form of a logged value or format argument.
std::string ToLogText(std::string_view text);
std::string ToLogText(const std::exception& error);
std::string ToLogText(bool value);
template <typename T>
std::string ToLogText(const T& value) {
  if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else if constexpr (std::is_base_of_v<std::exception, T>) {
    return ToLogText(static_cast<const std::exception&>(value));
  } else if constexpr (std::is_enum_v<T>) {
    return std::to_string(static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(value);
  } else {
    std::ostringstream out;
    out << value;
    return out.str();
  }
}

// Fills "{0}", "{1}", ... from the arguments; "{{" and "}}" are literal braces; a placeholder
// without an argument stays as written.
std::string FormatLogText(std::string_view format, const std::vector<std::string>& arguments);

// The logger of the networking services: a per-group threshold, an optional frame-number prefix,
// a time-of-day prefix, output to the engine log and optionally to Messages. Main thread only.
class Log final : public client::IService {
 public:
  static constexpr int GroupCount = 128;

  bool EnableFrameCount = false;
  bool EnableTimeStamp = true;
  bool OutputToEngineLog = true;
  bool SaveMessages = false;
  std::vector<std::string> Messages;

  Log() { Severity.fill(ELogSeverity::Info); }

  void SetSeverity(ELogSeverity severity) { Severity.fill(severity); }
  // Throws std::out_of_range for a group outside 0-127.
  void SetSeverity(ELogGroup group, ELogSeverity severity) { Severity.at(Index(group)) = severity; }
  [[nodiscard]] ELogSeverity GetSeverity(ELogGroup group) const { return Severity.at(Index(group)); }
  // True when a line of that level in that group would be written anywhere.
  [[nodiscard]] bool IsWritten(ELogGroup group, ELogSeverity level) const;

  // (group, text): the text as it stands, never read as a format.
  void Info(ELogGroup group, std::string_view text) { Write(group, ELogSeverity::Info, text); }
  void Warning(ELogGroup group, std::string_view text) { Write(group, ELogSeverity::Warning, text); }
  void Error(ELogGroup group, std::string_view text) { Write(group, ELogSeverity::Error, text); }
  void Exception(ELogGroup group, std::string_view text) { Write(group, ELogSeverity::Exception, text); }

  // (group, value): the value's text form, made only when the line is written.
  template <typename T>
    requires(!std::is_convertible_v<const T&, std::string_view>)
  void Info(ELogGroup group, const T& value) { WriteValue(group, ELogSeverity::Info, value); }
  template <typename T>
    requires(!std::is_convertible_v<const T&, std::string_view>)
  void Warning(ELogGroup group, const T& value) { WriteValue(group, ELogSeverity::Warning, value); }
  template <typename T>
    requires(!std::is_convertible_v<const T&, std::string_view>)
  void Error(ELogGroup group, const T& value) { WriteValue(group, ELogSeverity::Error, value); }
  template <typename T>
    requires(!std::is_convertible_v<const T&, std::string_view>)
  void Exception(ELogGroup group, const T& value) { WriteValue(group, ELogSeverity::Exception, value); }

  // (group, format, arguments): the format is this code's own text; outside texts go in as
  // arguments. Placeholders are filled only when the line is written.
  template <typename... Args>
    requires(sizeof...(Args) > 0)
  void Info(ELogGroup group, std::string_view format, const Args&... args) { WriteFormat(group, ELogSeverity::Info, format, args...); }
  template <typename... Args>
    requires(sizeof...(Args) > 0)
  void Warning(ELogGroup group, std::string_view format, const Args&... args) { WriteFormat(group, ELogSeverity::Warning, format, args...); }
  template <typename... Args>
    requires(sizeof...(Args) > 0)
  void Error(ELogGroup group, std::string_view format, const Args&... args) { WriteFormat(group, ELogSeverity::Error, format, args...); }
  template <typename... Args>
    requires(sizeof...(Args) > 0)
  void Exception(ELogGroup group, std::string_view format, const Args&... args) { WriteFormat(group, ELogSeverity::Exception, format, args...); }

  void Initialize(client::IServiceProvider&) override {}
  void Tick() override {}
  void Deinitialize() override { Messages.clear(); }

  // Per-group thresholds, indexed by group number.
  std::array<ELogSeverity, GroupCount> Severity{};

 private:
  // Throws std::out_of_range for a group outside 0-127.
  static std::size_t Index(ELogGroup group);
  void Write(ELogGroup group, ELogSeverity level, std::string_view message);
  template <typename T>
  void WriteValue(ELogGroup group, ELogSeverity level, const T& value) {
    if (IsWritten(group, level)) Emit(level, ToLogText(value));
  }
  template <typename... Args>
  void WriteFormat(ELogGroup group, ELogSeverity level, std::string_view format, const Args&... args) {
    if (IsWritten(group, level)) Emit(level, FormatLogText(format, {ToLogText(args)...}));
  }
  // Prefixes the message and sends it to the enabled outputs.
  void Emit(ELogSeverity level, std::string_view message);
};

}  // namespace Services
