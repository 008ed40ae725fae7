#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/consent/ConsentGate.h"
#include "platform/sdkpost/SdkPoster.h"

namespace monitoring {

enum class LogLevel { Info, Warning, Error };

// Stand-in of the app-monitoring SDK: log lines and handled exceptions, posted to the collector's
// "monitoring" route ("log" with level, message and properties; "handled_exception" with type and
// message) under the user identifier. Posts wait for the end of the consent step and then go
// whatever was chosen; nothing is posted before Start().
class MonitoringSdk {
 public:
  MonitoringSdk(sdk::SdkSettings settings, std::shared_ptr<consent::ConsentGate> gate);
  ~MonitoringSdk();
  MonitoringSdk(const MonitoringSdk&) = delete;
  MonitoringSdk& operator=(const MonitoringSdk&) = delete;

  void Start();
  void SetUserIdentifier(const std::string& userId);
  void Log(LogLevel level, const std::string& message, const std::map<std::string, std::string>& properties = {});
  void ReportHandledException(const std::string& type, const std::string& message);

  [[nodiscard]] bool IsStarted() const;
  [[nodiscard]] std::string UserIdentifier() const;
  void WaitIdle();

 private:
  std::shared_ptr<consent::ConsentGate> gate_;
  mutable std::mutex mutex_;
  bool started_ = false;
  std::string userId_;
  int subscription_ = 0;
  std::shared_ptr<sdk::SdkPoster> poster_;
};

}  // namespace monitoring
