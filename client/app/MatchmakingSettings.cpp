/*
 * Keeps one process-wide set of matchmaking values and rebuilds the region groups from a text,
 * replacing the earlier groups.
 */
#include "client/app/MatchmakingSettings.h"

#include <exception>

#include "client/app/TextParse.h"
#include "platform/engine/Logger.h"

namespace client {

MatchmakingSettings& MatchmakingSettings::Instance() {
  static MatchmakingSettings settings;
  return settings;
}

void MatchmakingSettings::ParseRegionGroups(const std::string& text) {
  engine::Logger::Log("Parsing region groups: " + text);
  regionGroups.clear();
  if (text.empty()) return;
  try {
    // For example "eu,us;;asia" gives the groups {eu, us} and {asia}.
    for (const std::string& group : SplitDroppingEmpty(text, ';')) regionGroups.push_back(SplitDroppingEmpty(group, ','));
  } catch (const std::exception& error) {
    // Groups added before the exception go too, so no half-read list stays.
    regionGroups.clear();
    engine::Logger::LogException(error);
  }
}

}  // namespace client
