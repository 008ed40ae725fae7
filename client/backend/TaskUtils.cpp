#include "client/backend/TaskUtils.h"

#include "client/backend/DebugLog.h"
#include "client/backend/WebRequests.h"
#include "client/backend/WebRequestsDataProvider.h"

namespace backend {

std::string& TaskUtils::PublicIpUrl() {
  static std::string url = "https://ip.invalid/";
  return url;
}

std::string& TaskUtils::FallbackIp() {
  static std::string ip = "0.0.0.0";
  return ip;
}

web::Future<std::string> TaskUtils::GetPublicIPAddress() {
  return WebRequests::Get(PublicIpUrl(), WebRequestsDataProvider::TIMEOUT(), "").Then([](const ResultData& result) {
    std::string error = result.response.value_or("");
    if (result.status == ResultType::Success) {
      std::string address = result.response.value_or("");
      // An address never takes more; a longer body is not an address and goes nowhere.
      if (address.size() <= MaxAddressBytes) {
        // A debug line only: the address is personal data and never goes to analytics.
        DebugLog::Log("Public IP is: " + address);
        return address;
      }
      error = "the answer of " + std::to_string(address.size()) + " bytes is too long for an address";
    }
    DebugLog::LogError("Error getting public IP: " + error);
    return FallbackIp();
  });
}

}  // namespace backend
