/*
 * Holds the changeable content host address, built on first use.
 */
#include "client/backend/RoutesUrl.h"

namespace backend {

std::string& RoutesUrl::CDN_BASE() {
  static std::string base = "https://content.invalid";
  return base;
}

}  // namespace backend
