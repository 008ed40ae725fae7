/*
 * Reads the realtime settings from JSON and turns them into the settings a client connects with.
 * Default parses the built-in asset through Parse, and MakeAppSettings copies the result,
 * optionally adding a checked server address.
 */
#include <nlohmann/json.hpp>

#include "platform/realtime/RealtimeClient.h"

namespace realtime {
namespace detail {
extern const char* const RealtimeSettingsAsset;
}

RealtimeSettings RealtimeSettings::Parse(const std::string& json) {
  RealtimeSettings settings;
  try {
    const nlohmann::json document = nlohmann::json::parse(json);
    if (!document.is_object()) throw std::runtime_error("not an object");
    // at() makes appId required, while the two fields below fall back to empty text when absent; a
    // value of the wrong type throws in either case.
    settings.AppId = document.at("appId").get<std::string>();
    settings.AppVersion = document.value("appVersion", std::string());
    settings.FixedRegion = document.value("fixedRegion", std::string());
    if (document.contains("regions")) {
      for (const auto& [code, address] : document.at("regions").items()) settings.Regions[code] = address.get<std::string>();
    }
  } catch (const nlohmann::json::exception& error) {
    throw std::runtime_error(std::string("realtime settings: ") + error.what());
  }
  if (settings.AppId.empty()) throw std::runtime_error("realtime settings: no appId");
  return settings;
}

const RealtimeSettings& RealtimeSettings::Default() {
  // Parsed on the first call and shared afterwards. If Parse throws, the static stays
  // uninitialised and the next call tries again.
  static const RealtimeSettings settings = Parse(detail::RealtimeSettingsAsset);
  return settings;
}

AppSettings MakeAppSettings(const RealtimeSettings& settings, const std::string& addressOverride) {
  AppSettings app;
  app.AppId = settings.AppId;
  app.AppVersion = settings.AppVersion;
  app.FixedRegion = settings.FixedRegion;
  app.Regions = settings.Regions;
  if (!addressOverride.empty()) {
    // The last colon splits host from port, so a host may itself contain colons, as in [::1]:5055.
    const auto colon = addressOverride.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == addressOverride.size())
      throw std::invalid_argument("address must be HOST:PORT: " + addressOverride);
    const std::string port = addressOverride.substr(colon + 1);
    // Digits and length are tested before std::stoi, which therefore cannot throw: at most it sees
    // 99999, which the range test refuses.
    if (port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5 || std::stoi(port) < 1 || std::stoi(port) > 65535)
      throw std::invalid_argument("port must be 1 to 65535: " + addressOverride);
    app.ServerAddress = addressOverride;
  }
  return app;
}

}  // namespace realtime
