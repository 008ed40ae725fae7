/*
 * Loads the matchmaking settings from a JSON text and maps regions to the main region of their
 * group. Instance asks the function held by Source for the text once, passes it to Read and falls
 * back to default values on failure. Region groups come from that document or are replaced later
 * by ParseRegionGroups, and GetMainRegion looks them up.
 */
#include "client/session/MatchmakingSettings.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <string_view>

#include "client/backend/Analytics.h"
#include "platform/engine/Logger.h"

namespace client {
namespace {

std::vector<std::string> SplitDroppingEmpty(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The end counts as a separator too. In "eu,,us" the starts are 0, 3 and 4, giving eu and us;
  // the next start, 7, is past the size of 6 and ends the loop.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A missing key keeps the field's default; a present value of the wrong type throws.
template <typename T>
void ReadField(const nlohmann::json& document, const char* key, T& field) {
  if (document.contains(key)) field = document.at(key).get<T>();
}

}  // namespace

// Must be set before the first call of Instance, since a later change has no effect on it.
std::function<std::optional<std::string>()>& MatchmakingSettings::Source() {
  static std::function<std::optional<std::string>()> source;
  return source;
}

MatchmakingSettings MatchmakingSettings::Read(const std::string& text) {
  const auto document = nlohmann::json::parse(text);
  MatchmakingSettings settings;
  ReadField(document, "filterTrophiesDistance1", settings.filterTrophiesDistance1);
  ReadField(document, "filterTrophiesDistance2", settings.filterTrophiesDistance2);
  ReadField(document, "filterTrophiesDistance3", settings.filterTrophiesDistance3);
  ReadField(document, "filterCardLevelDistance1", settings.filterCardLevelDistance1);
  ReadField(document, "botTimeout", settings.botTimeout);
  ReadField(document, "forceBotMinDelay", settings.forceBotMinDelay);
  ReadField(document, "forceBotMaxDelay", settings.forceBotMaxDelay);
  ReadField(document, "filterColiseumMedalsDistance1", settings.filterColiseumMedalsDistance1);
  ReadField(document, "filterColiseumMedalsDistance2", settings.filterColiseumMedalsDistance2);
  ReadField(document, "filterColiseumMedalsDistance3", settings.filterColiseumMedalsDistance3);
  ReadField(document, "filterColiseumCardLevelDistance1", settings.filterColiseumCardLevelDistance1);
  ReadField(document, "regionGroups", settings.regionGroups);
  return settings;
}

MatchmakingSettings& MatchmakingSettings::Instance() {
  // Runs once. Catching errors inside matters: an exception leaving the initializer would make the
  // next call run it again.
  static MatchmakingSettings settings = [] {
    const auto& source = Source();
    if (!source) return MatchmakingSettings{};
    try {
      if (auto text = source()) return Read(*text);
      engine::Logger::LogError("MatchmakingSettings: the document was not read; a new asset's values apply");
    } catch (const std::exception& error) {
      engine::Logger::LogError(std::string("MatchmakingSettings: the document was not read: ") + error.what());
    }
    return MatchmakingSettings{};
  }();
  return settings;
}

void MatchmakingSettings::ParseRegionGroups(const std::string& text) {
  // Cleared before the empty check, so an empty text removes all groups.
  regionGroups.clear();
  engine::Logger::Log("Parsing region groups: " + text);
  if (text.empty()) return;
  try {
    // "eu,us;asia" gives two groups, eu with us and asia alone.
    for (const std::string& group : SplitDroppingEmpty(text, ';')) regionGroups.push_back(SplitDroppingEmpty(group, ','));
  } catch (const std::exception& error) {
    // Discards the groups added before the failure, so no partial list remains.
    regionGroups.clear();
    backend::AnalyticsBridge::LogException(error.what());
  }
}

std::string MatchmakingSettings::GetMainRegion(const std::string& region) const {
  for (const MatchmakingRegionGroup& group : regionGroups) {
    // The first name in a group is its main region: with the group eu, us, asking for us gives eu.
    // If several groups list the region, the first one decides.
    if (!group.empty() && std::find(group.begin(), group.end(), region) != group.end()) return group.front();
  }
  // A region in no group is its own main region.
  return region;
}

}  // namespace client
