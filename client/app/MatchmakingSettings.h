#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace client {

// The matchmaking tuning asset. Remote configuration writes its fields; matchmaking reads the
// same object, so a written value takes effect for the next request. Until the matchmaking
// subsystem brings its authored asset, the authored values are the member initialisers.
struct MatchmakingSettings {
  std::int32_t filterTrophiesDistance1 = 50;
  std::int32_t filterTrophiesDistance2 = 100;
  std::int32_t filterTrophiesDistance3 = 200;
  float filterCardLevelDistance1 = 1.0f;
  std::int32_t filterColiseumMedalsDistance1 = 50;
  std::int32_t filterColiseumMedalsDistance2 = 100;
  std::int32_t filterColiseumMedalsDistance3 = 200;
  float filterColiseumCardLevelDistance1 = 1.0f;
  std::int32_t botTimeout = 15;  // seconds before a request falls back to the bot
  // Each group is a list of region names.
  std::vector<std::vector<std::string>> regionGroups;

  // The one asset of the process, made on first use and kept.
  static MatchmakingSettings& Instance();

  // Groups split at ";", regions at ","; empty parts dropped; an empty text leaves no groups.
  void ParseRegionGroups(const std::string& text);
};

}  // namespace client
