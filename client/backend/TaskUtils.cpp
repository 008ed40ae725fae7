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
    if (result.status == ResultType::Success) return result.response.value_or("");
    DebugLog::LogError("Error getting public IP: " + result.response.value_or(""));
    return FallbackIp();
  });
}


}  // namespace backend
