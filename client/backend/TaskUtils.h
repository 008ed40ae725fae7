#pragma once

#include <cstddef>
#include <string>

#include "platform/web/Future.h"

namespace backend {

struct TaskUtils {
  // The IP-echo service's address and the address given when it cannot be reached: settings.
  static std::string& PublicIpUrl();
  static std::string& FallbackIp();
  static constexpr std::size_t MaxAddressBytes = 64;
  // One GET of the echo service: the body as it stands (nothing trimmed), logged on the debug
  // line "Public IP is: ". On failure, a body over MaxAddressBytes included, logs the error line
  // "Error getting public IP: " and the error text and gives the fallback address; never faults.
  static web::Future<std::string> GetPublicIPAddress();
};

}  // namespace backend
