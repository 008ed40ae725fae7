#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/analytics/IAnalyticsService.h"

namespace session_tests {

// Analytics that note the equipped powers and towers of both decks as lines
// "power|tower <index> <level> <name> local|opponent"; the tests add the other reports they read.
class DeckReportLines : public client::EmptyAnalyticsService {
 public:
  std::vector<std::string> lines;
  void EventEquippedPower(const std::string&, const std::string&, const std::string&, std::int32_t level,
                          const std::string& name, std::int32_t index, bool local) override {
    lines.push_back("power " + std::to_string(index) + " " + std::to_string(level) + " " + name + Side(local));
  }
  void EventEquippedTower(const std::string&, const std::string&, const std::string&, std::int32_t level,
                          const std::string& name, std::int32_t index, bool local) override {
    lines.push_back("tower " + std::to_string(index) + " " + std::to_string(level) + " " + name + Side(local));
  }

 protected:
  static const char* Side(bool local) { return local ? " local" : " opponent"; }
  // The card names separated by commas.
  static std::string Joined(const std::vector<std::string>& cards) {
    std::string joined;
    for (const auto& card : cards) joined += (joined.empty() ? "" : ",") + card;
    return joined;
  }
};

}  // namespace session_tests
