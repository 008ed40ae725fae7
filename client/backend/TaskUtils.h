#pragma once

#include <string>

#include "platform/web/Future.h"

namespace backend {

struct TaskUtils {
  // The IP-echo service's address and the address given when it cannot be reached: settings.
  static std::string& PublicIpUrl();
  static std::string& FallbackIp();
  // One GET of the echo service; on failure logs "Error getting public IP: " and the error text
  // and gives the fallback address.
  static web::Future<std::string> GetPublicIPAddress();
};

}  // namespace backend
