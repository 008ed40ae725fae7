#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace client::telvarn {

// The device facts that the init and client-init events take as defaults.
class TelvarnDefaults {
 public:
  // What the app knows of itself, set once at start-up.
  struct AppFacts {
    std::string bundleId;
    std::string gameVersion;
  };
  // The app's native advertising-identifier class: each call returns a JSON object text
  // ("adTrackingState"/"exception", "advertisingId"/"exception"). Unset: the call is unsupported.
  struct AdvertisingIdBridge {
    std::function<std::string()> isAdTrackingEnabled;
    std::function<std::string()> getAdvertisingId;
  };

  static void SetAppFacts(AppFacts facts);
  static void SetAdvertisingIdBridge(AdvertisingIdBridge bridge);

  [[nodiscard]] static std::string Platform();
  [[nodiscard]] static std::string BundleId();
  [[nodiscard]] static std::string ClientGameVersion();
  [[nodiscard]] static std::string ClientModuleVersion();
  [[nodiscard]] static std::string DeviceArchitecture();
  [[nodiscard]] static int DeviceDisplayWidth();
  [[nodiscard]] static int DeviceDisplayHeight();
  [[nodiscard]] static std::string DeviceLanguage();
  // The ISO 639-1 code of an engine system-language name ("--" unknown, "??" beyond the table).
  [[nodiscard]] static std::string LanguageCode(const std::string& systemLanguage);
  [[nodiscard]] static std::string DeviceName();
  [[nodiscard]] static int DeviceNrCores();
  [[nodiscard]] static int DeviceRam();
  [[nodiscard]] static std::string OsVersion();
  [[nodiscard]] static std::string Timezone();
  // "GMT+hh:mm" / "GMT-hh:mm" of an offset in minutes.
  [[nodiscard]] static std::string FormatTimezone(int offsetMinutes);
  [[nodiscard]] static std::string VendorId();
  // Asynchronous: the callback runs on the library's worker thread (at once without a library).
  static void DeviceId(std::function<void(std::string)> callback);
  static void AdvertisingTrackingEnabled(std::function<void(bool)> callback);

  // The "deviceid" metric's result for an identifier and a tracking state.
  [[nodiscard]] static std::string DeviceIdResult(const std::string& advertisingId, const std::string& state);
};

}  // namespace client::telvarn
