// The only file that sees the build's analytics keys.

#include "services/analytics/Collector.h"

#ifndef BATTLE_ANALYTICS_API_KEY
#error "BATTLE_ANALYTICS_API_KEY must be defined by the build"
#endif
#ifndef BATTLE_ANALYTICS_HMAC_KEY
#error "BATTLE_ANALYTICS_HMAC_KEY must be defined by the build"
#endif

namespace services {

const std::string& DefaultAnalyticsApiKey() {
  static const std::string key = BATTLE_ANALYTICS_API_KEY;
  return key;
}

const std::string& DefaultAnalyticsHmacKey() {
  static const std::string key = BATTLE_ANALYTICS_HMAC_KEY;
  return key;
}

}  // namespace services
