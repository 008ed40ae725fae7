/*
 * Supplies the default API key as one string built on first use.
 */
#include "platform/sdkpost/SdkPoster.h"

namespace sdk {

const std::string& SdkSettings::DefaultApiKey() {
  static const std::string key = BATTLE_ANALYTICS_API_KEY;
  return key;
}

}  // namespace sdk
