/*
 * Compiles the patterns once at construction, then searches each text with them in list order,
 * stopping at the first hit.
 */
#include "client/shell/RegexpListMatcher.h"

#include <stdexcept>

namespace client {

RegexpListMatcher::RegexpListMatcher(const std::vector<std::string>& patterns) {
  patterns_.reserve(patterns.size());
  for (const auto& pattern : patterns) {
    try {
      patterns_.emplace_back(pattern);
    } catch (const std::regex_error& e) {
      throw std::invalid_argument("RegexpListMatcher: '" + pattern + "' is no regular expression: " + e.what());
    }
  }
}

bool RegexpListMatcher::IsMatch(const std::string& text) const {
  lastTried_ = 0;
  for (const auto& pattern : patterns_) {
    // Counted before the search, so a hit on the second of five patterns leaves 2.
    ++lastTried_;
    if (std::regex_search(text, pattern)) return true;
  }
  return false;
}

}  // namespace client
