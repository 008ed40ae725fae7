#include "client/analytics/publisher/TelvarnLogger.h"

#include "platform/engine/Logger.h"

namespace client::telvarn {

void TelvarnLogger::Error(std::string_view message) {
  if (errorEnabled) Write(Level::Error, message);
}
void TelvarnLogger::Warning(std::string_view message) {
  if (warningEnabled) Write(Level::Warning, message);
}
void TelvarnLogger::Info(std::string_view message) {
  if (infoEnabled) Write(Level::Info, message);
}
void TelvarnLogger::Verbose(std::string_view message) {
  if (infoEnabled && verboseEnabled) Write(Level::Info, message);
}

void TelvarnLogger::SetSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

void TelvarnLogger::Write(Level level, std::string_view message) {
  try {
    std::lock_guard lock(mutex_);
    std::string line = "[Telvarn] ";
    line += message;
    switch (level) {
      case Level::Error: engine::Logger::LogError(line); break;
      case Level::Warning: engine::Logger::LogWarning(line); break;
      case Level::Info: engine::Logger::Log(line); break;
    }
    if (sink_) sink_(level, std::string(message));
  } catch (...) {
  }
}

}  // namespace client::telvarn
