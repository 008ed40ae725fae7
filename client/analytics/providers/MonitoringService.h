#pragma once

#include <memory>

#include "client/analytics/IAnalyticsService.h"
#include "client/shell/IService.h"
#include "platform/monitoring/MonitoringSdk.h"

namespace client {

// The app-monitoring provider: user id, log lines and handled exceptions. The SDK starts when
// the services registry initialises its services.
class MonitoringService : public IService, public EmptyAnalyticsService {
 public:
  MonitoringService();
  explicit MonitoringService(std::shared_ptr<monitoring::MonitoringSdk> sdk);

  void Initialize(IServiceProvider&) override;
  void Deinitialize() override {}
  void Tick() override {}

  bool IsInitialized() override { return true; }
  void SetUserId(const std::string& userId) override;
  void LogException(const AnalyticsException& exception) override;
  void LogError(const std::string& error) override;
  void Log(const std::string& msg) override;

  // An info line with no properties, outside the analytics contract (failed store purchases).
  void LogOnlyOnMonitoring(const std::string& msg);

  [[nodiscard]] monitoring::MonitoringSdk& Sdk() { return *sdk_; }

 private:
  std::shared_ptr<monitoring::MonitoringSdk> sdk_;
};

}  // namespace client
