#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/consent/ConsentGate.h"
#include "platform/sdkpost/SdkPoster.h"

namespace crashreport {

// Stand-in of the crash-reporting SDK: custom keys that travel with every later report, a
// breadcrumb log and non-fatal exception reports, posted to the collector's "crashreport" route
// ("log" with the line; "exception" with type, message, fatal flag and the custom keys). Posts
// wait for the end of the consent step and then go whatever was chosen.
class CrashReportSdk {
 public:
  CrashReportSdk(sdk::SdkSettings settings, std::shared_ptr<consent::ConsentGate> gate);
  ~CrashReportSdk();
  CrashReportSdk(const CrashReportSdk&) = delete;
  CrashReportSdk& operator=(const CrashReportSdk&) = delete;

  void SetCustomKey(const std::string& key, const std::string& value);
  void Log(const std::string& message);
  void RecordException(const std::string& type, const std::string& message);
  void SetReportUncaughtExceptionsAsFatal(bool fatal);

  [[nodiscard]] std::map<std::string, std::string> CustomKeys() const;
  [[nodiscard]] std::string CustomKey(const std::string& key) const;  // empty when unset
  [[nodiscard]] bool UncaughtExceptionsFatal() const;
  [[nodiscard]] std::vector<std::string> LogLines() const;
  void WaitIdle();

 private:
  std::shared_ptr<consent::ConsentGate> gate_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> keys_;
  std::vector<std::string> log_;
  bool fatal_ = false;
  int subscription_ = 0;
  std::shared_ptr<sdk::SdkPoster> poster_;
};

}  // namespace crashreport
