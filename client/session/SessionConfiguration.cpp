/*
 * Builds the lock-step session's settings from a JSON text that the application's source supplies,
 * once per process. Source must be set before the first Instance call, because the result of that
 * call is kept, defaults included.
 */
#include "client/session/SessionConfiguration.h"

#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/engine/Logger.h"

namespace client {
namespace {

// The field is written only after the value passed its check. An UpdateRate of 0 throws, since its
// least is 1, while an InputDelay of 0 is accepted.
void ReadField(const nlohmann::json& document, const char* key, std::int32_t& field, std::int32_t least) {
  if (!document.contains(key)) return;
  const auto value = document.at(key).get<std::int32_t>();
  if (value < least) throw std::out_of_range(std::string(key) + " is below " + std::to_string(least));
  field = value;
}

}  // namespace

std::function<std::optional<std::string>()>& SessionConfiguration::Source() {
  static std::function<std::optional<std::string>()> source;
  return source;
}

lockstep::SessionConfig SessionConfiguration::Read(const std::string& text) {
  const auto document = nlohmann::json::parse(text);
  lockstep::SessionConfig config;
  ReadField(document, "UpdateRate", config.UpdateRate, 1);
  ReadField(document, "InputDelay", config.InputDelay, 0);
  ReadField(document, "MaxPredictionTicks", config.MaxPredictionTicks, 0);
  ReadField(document, "SnapshotHistory", config.SnapshotHistory, 0);
  ReadField(document, "KeptFrameInterval", config.KeptFrameInterval, 1);
  return config;
}

const lockstep::SessionConfig& SessionConfiguration::Instance() {
  // The static's initializer runs once, even with several threads. Read either returns a whole
  // configuration or throws, so one bad field gives defaults for all five.
  static const lockstep::SessionConfig config = [] {
    const auto& source = Source();
    if (!source) return lockstep::SessionConfig{};
    try {
      if (auto text = source()) return Read(*text);
      engine::Logger::LogError("SessionConfiguration: the document was not read; the framework's defaults apply");
    } catch (const std::exception& error) {
      engine::Logger::LogError(std::string("SessionConfiguration: the document was not read: ") + error.what());
    }
    return lockstep::SessionConfig{};
  }();
  return config;
}

}  // namespace client
