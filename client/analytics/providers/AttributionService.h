#pragma once

#include <memory>
#include <string>

#include "client/analytics/IAnalyticsService.h"
#include "client/shell/IService.h"
#include "platform/attribution/AttributionSdk.h"
#include "platform/engine/Engine.h"

namespace client {

// The install-attribution provider: starts the SDK, reports three milestones and turns the
// SDK's install attribution into the one-time user-acquisition record. A scene object that
// receives the SDK's callbacks; they arrive on the SDK's thread and are handed to the main thread.
class AttributionService : public engine::Component, public IService, public EmptyAnalyticsService {
 public:
  static constexpr const char* UaTrackerSentKey = "ua_tracker_sent";

  AttributionService();
  ~AttributionService() override;
  // Uses these SDKs instead of the process's set (tests); before InitAnalytics.
  void UseSdk(std::shared_ptr<attribution::AttributionSdk> sdk, std::shared_ptr<consent::ConsentGate> gate,
              std::string storeAppId = "");

  void Initialize(IServiceProvider&) override {}
  void Deinitialize() override {}
  void Tick() override {}

  bool IsInitialized() override { return isInitialized_; }
  void InitAnalytics() override;
  void StartAnalytics(std::int32_t coins, std::int32_t gems) override;
  void SetUserId(const std::string& userId) override;
  void EventFirstRun() override;
  void EventFTUECompleted() override;
  void EventOnTenMatchesGoal() override;

  // The SDK's callbacks, on the main thread.
  void OnConversionDataSuccess(const std::string& json);
  void OnConversionDataFail(const std::string& error);
  void OnAppOpenAttribution(const std::string& json);
  void OnAppOpenAttributionFailure(const std::string& error);
  void OnPurchaseValidationInfo(const std::string& info);
  void OnPurchaseValidationError(const std::string& error);
  // Reports the user-acquisition record once per installation; nothing while ad storage or ad
  // user data is denied, or without a network.
  void MaybeSendUaTracker(const std::string& json);

  // The attribution developer key (the build's BATTLE_ATTRIBUTION_DEV_KEY); never logged.
  static const std::string& DevKey();

 private:
  attribution::AttributionCallbacks Receiver();

  std::shared_ptr<attribution::AttributionSdk> sdk_;
  std::shared_ptr<consent::ConsentGate> gate_;
  std::string storeAppId_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool isInitialized_ = false;
};

}  // namespace client
