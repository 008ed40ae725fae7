/*
 * Forwards user id, log lines and handled exceptions straight to the monitoring SDK, keeping no
 * state but the shared handle. Initialize starts that SDK; the other methods do not check that it
 * has run.
 */
#include "client/analytics/providers/MonitoringService.h"

#include "client/analytics/providers/AnalyticsSdks.h"

namespace client {

// Reads the shared SDK set once, at construction, so its Monitoring entry must be filled by then.
MonitoringService::MonitoringService() : MonitoringService(AnalyticsSdks::Get()->Monitoring) {}

MonitoringService::MonitoringService(std::shared_ptr<monitoring::MonitoringSdk> sdk) : sdk_(std::move(sdk)) {}

void MonitoringService::Initialize(IServiceProvider&) { sdk_->Start(); }

void MonitoringService::SetUserId(const std::string& userId) { sdk_->SetUserIdentifier(userId); }

void MonitoringService::LogException(const AnalyticsException& exception) {
  sdk_->ReportHandledException(exception.type, exception.message);
}

void MonitoringService::LogError(const std::string& error) { sdk_->Log(monitoring::LogLevel::Error, error); }

void MonitoringService::Log(const std::string& msg) { sdk_->Log(monitoring::LogLevel::Info, msg); }

void MonitoringService::LogOnlyOnMonitoring(const std::string& msg) { sdk_->Log(monitoring::LogLevel::Info, msg, {}); }

}  // namespace client
