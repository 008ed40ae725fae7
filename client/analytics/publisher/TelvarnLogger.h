#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace client::telvarn {

// The library's log: lines tagged "Telvarn" at three levels, each switchable (all on by default);
// verbose info lines are off by default. Safe from any thread; it never throws.
class TelvarnLogger {
 public:
  enum class Level { Error, Warning, Info };
  // Sees every line that passes the switches (tests read the lines through it).
  using Sink = std::function<void(Level, const std::string&)>;

  void Error(std::string_view message);
  void Warning(std::string_view message);
  void Info(std::string_view message);
  void Verbose(std::string_view message);

  bool errorEnabled = true;
  bool warningEnabled = true;
  bool infoEnabled = true;
  bool verboseEnabled = false;

  void SetSink(Sink sink);

 private:
  void Write(Level level, std::string_view message);
  std::mutex mutex_;
  Sink sink_;
};

}  // namespace client::telvarn
