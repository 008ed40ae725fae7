#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "platform/consent/ConsentGate.h"
#include "platform/sdkpost/SdkPoster.h"

namespace appanalytics {

enum class DependencyStatus { Available, UnavailableOther };
enum class ConsentType { AnalyticsStorage, AdStorage, AdUserData, AdPersonalization };
enum class ConsentStatus { Granted, Denied };

// One event parameter: a text or a 64-bit integer.
struct Parameter {
  std::string Name;
  std::variant<std::string, std::int64_t> Value;
};

// Stand-in of the app-analytics SDK. Logged events go to the collector's "appanalytics" route
// once the consent step has ended with analytics storage granted (by the consent step and by the
// SDK's own consent types); with it denied nothing is sent or kept. Collection starts disabled.
class AppAnalyticsSdk {
 public:
  AppAnalyticsSdk(sdk::SdkSettings settings, std::shared_ptr<consent::ConsentGate> gate);
  ~AppAnalyticsSdk();
  AppAnalyticsSdk(const AppAnalyticsSdk&) = delete;
  AppAnalyticsSdk& operator=(const AppAnalyticsSdk&) = delete;

  // The dependency check; `done` runs on the SDK's worker thread.
  void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done);
  void TakeDefaultInstance();
  void SetAnalyticsCollectionEnabled(bool enabled);
  void SetUserId(const std::string& userId);
  void LogEvent(const std::string& name, const std::vector<Parameter>& parameters = {});
  void SetConsent(const std::map<ConsentType, ConsentStatus>& consent);

  [[nodiscard]] bool CollectionEnabled() const;
  [[nodiscard]] bool HasDefaultInstance() const;
  [[nodiscard]] std::map<ConsentType, ConsentStatus> Consent() const;
  void WaitIdle();

 private:
  [[nodiscard]] bool SdkAnalyticsDenied() const;

  std::shared_ptr<consent::ConsentGate> gate_;
  mutable std::mutex mutex_;
  bool collection_ = false;
  bool defaultInstance_ = false;
  std::string userId_;
  std::map<ConsentType, ConsentStatus> consent_;
  int subscription_ = 0;
  std::shared_ptr<sdk::SdkPoster> poster_;
};

}  // namespace appanalytics
