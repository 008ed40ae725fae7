#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/consent/ConsentGate.h"
#include "platform/sdkpost/SdkPoster.h"

namespace attribution {

// The key under which this SDK's conversion data carries its own device id.
inline constexpr const char* kDeviceIdKey = "sdk_device_id";

// The receiver of the SDK's callbacks; each runs on the SDK's worker thread.
struct AttributionCallbacks {
  std::function<void(const std::string& json)> OnConversionDataSuccess;
  std::function<void(const std::string& error)> OnConversionDataFail;
  std::function<void(const std::string& json)> OnAppOpenAttribution;
  std::function<void(const std::string& error)> OnAppOpenAttributionFailure;
  std::function<void(const std::string& info)> OnPurchaseValidationInfo;
  std::function<void(const std::string& error)> OnPurchaseValidationError;
};

struct PurchaseConnectorConfig {
  std::string Store = "google";
  bool Sandbox = false;
  bool AutoLogSubscriptions = false;
  bool AutoLogInApps = false;
  bool ValidationCallbacks = false;
};

struct AttributionSettings {
  sdk::SdkSettings Post;
  // The conversion data the stand-in reports at start; empty: an organic install.
  std::string ConversionData;
};

// Stand-in of the install-attribution SDK. Events and the start go to the collector's
// "attribution" route once the consent step has ended with ad storage and ad user data granted;
// otherwise they are dropped. The developer key is kept but never posted or logged.
class AttributionSdk {
 public:
  AttributionSdk(AttributionSettings settings, std::shared_ptr<consent::ConsentGate> gate);
  ~AttributionSdk();
  AttributionSdk(const AttributionSdk&) = delete;
  AttributionSdk& operator=(const AttributionSdk&) = delete;

  void InitSdk(const std::string& devKey, const std::string& appId, AttributionCallbacks receiver);
  void EnableTcfDataCollection(bool enabled);
  void SetCollectOaid(bool enabled);
  void SetIsDebug(bool enabled);
  void StartPurchaseConnector(const PurchaseConnectorConfig& config);
  // Starts reporting; the conversion data is then delivered to the receiver.
  void StartSdk();
  void SetCustomerUserId(const std::string& userId);
  void SendEvent(const std::string& name, const std::map<std::string, std::string>& values);
  // The SDK's own log (kept in memory; never posted).
  void Log(const std::string& line);

  [[nodiscard]] bool IsInitialized() const;
  [[nodiscard]] bool IsStarted() const;
  [[nodiscard]] std::string DeviceId() const { return deviceId_; }
  [[nodiscard]] std::vector<std::string> LogLines() const;
  [[nodiscard]] std::vector<std::string> SentEvents() const;  // names given to SendEvent, kept or not
  void WaitIdle();

 private:
  AttributionSettings settings_;
  std::shared_ptr<consent::ConsentGate> gate_;
  std::string deviceId_;
  mutable std::mutex mutex_;
  std::string devKey_;
  std::string appId_;
  std::string userId_;
  bool initialized_ = false;
  bool started_ = false;
  bool purchaseConnector_ = false;
  AttributionCallbacks receiver_;
  std::vector<std::string> log_;
  std::vector<std::string> events_;
  int subscription_ = 0;
  std::shared_ptr<sdk::SdkPoster> poster_;
};

}  // namespace attribution
