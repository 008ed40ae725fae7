/*
 * Keeps the build's developer key as one string, made on first use.
 */
#include "client/analytics/providers/AttributionService.h"

namespace client {

const std::string& AttributionService::DevKey() {
  static const std::string key = BATTLE_ATTRIBUTION_DEV_KEY;
  return key;
}

}  // namespace client
