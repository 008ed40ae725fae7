#pragma once

#include <functional>
#include <string>

namespace backend {

// The debug lines of the backend layer. They reach the sink only when informational lines are
// admitted (the shipped client admits errors alone); callers never pass a token or a body that
// holds one.
class DebugLog {
 public:
  enum class Level { Info, Error };
  using Sink = std::function<void(Level, const std::string&)>;

  static void Log(const std::string& line);
  static void LogError(const std::string& line);
  // Replaces the sink; an empty sink drops every line.
  static void SetSink(Sink sink, bool admitInfo);
};

}  // namespace backend
