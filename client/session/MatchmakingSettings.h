#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace client {

// One region group: region codes, the first being the group's main region.
using MatchmakingRegionGroup = std::vector<std::string>;

// The matchmaking tuning asset. The remote configuration writes its fields; requests read the
// same object when they are built, so a written value applies to the next request. The member
// initialisers are the values of a new asset; the authored ones come from the document.
struct MatchmakingSettings {
  std::int32_t filterTrophiesDistance1 = 15;
  std::int32_t filterTrophiesDistance2 = 50;
  std::int32_t filterTrophiesDistance3 = 150;
  float filterCardLevelDistance1 = 5.0f;
  std::int32_t botTimeout = 5;  // seconds before a request falls back to the bot
  std::int32_t forceBotMinDelay = 1;  // seconds
  std::int32_t forceBotMaxDelay = 3;
  std::int32_t filterColiseumMedalsDistance1 = 50;
  std::int32_t filterColiseumMedalsDistance2 = 100;
  std::int32_t filterColiseumMedalsDistance3 = 200;
  float filterColiseumCardLevelDistance1 = 7.0f;
  std::vector<MatchmakingRegionGroup> regionGroups;

  // The one asset of the process: read from Source() on first use and kept. Without a source,
  // or when its text cannot be read (logged), a new asset's values.
  static MatchmakingSettings& Instance();
  // The authored document's text; none when it cannot be read. Set by the application.
  static std::function<std::optional<std::string>()>& Source();
  // The document: {"filterTrophiesDistance1": 15, ..., "regionGroups": [["eu", "uk"], ...]}; absent
  // fields keep a new asset's values. Throws on a malformed document.
  [[nodiscard]] static MatchmakingSettings Read(const std::string& text);

  // Groups split at ";", regions at ","; empty parts dropped, spaces kept; an empty text leaves
  // no groups.
  void ParseRegionGroups(const std::string& text);
  // The first entry of the first group listing the region exactly; else the region itself.
  [[nodiscard]] std::string GetMainRegion(const std::string& region) const;
};

}  // namespace client
