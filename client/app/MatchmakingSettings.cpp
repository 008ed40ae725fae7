#include "client/app/MatchmakingSettings.h"

#include <exception>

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
  const auto split = [](const std::string& whole, char separator) {
    std::vector<std::string> parts;
    std::size_t begin = 0;
    while (begin <= whole.size()) {
      std::size_t end = whole.find(separator, begin);
      if (end == std::string::npos) end = whole.size();
      if (end > begin) parts.push_back(whole.substr(begin, end - begin));
      begin = end + 1;
    }
    return parts;
  };
  try {
    for (const std::string& group : split(text, ';')) regionGroups.push_back(split(group, ','));
  } catch (const std::exception& error) {
    regionGroups.clear();
    engine::Logger::LogException(error);
  }
}

}  // namespace client
