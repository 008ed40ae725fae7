#pragma once

#include <cstdint>
#include <string>

namespace Services {
class Network;
}

namespace client {

struct MatchmakingSettings;

// The parts of the lobby filters and the region of a request. Texts enter a filter only as quoted
// literals (' doubled); a text holding a control character is refused with
// std::invalid_argument naming its field. Numbers are written independently of the locale.
struct MatchmakingUtils {
  // "C3 != 'id'": never one's own room.
  [[nodiscard]] static std::string GetUserFilterSql(const std::string& userId);
  // "C5 = 'id'".
  [[nodiscard]] static std::string GetEventFilterSql(const std::string& eventId);
  // "C0 = 'id'".
  [[nodiscard]] static std::string GetArenaFilterSql(const std::string& arenaGroup);
  // "C2 >= low AND C2 <= high" within [0, 100], two decimals.
  [[nodiscard]] static std::string GetCardLevelFilterSql(float cardLevel, float range);
  // "C1 >= low AND C1 <= high", the low end at least 0.
  [[nodiscard]] static std::string GetTrophiesOrMedalsFilterSql(std::int32_t trophies, std::int32_t range);
  // "TRUE" below the limit; at or above it "limit <= C4".
  [[nodiscard]] static std::string GetWinRateFilterSql(std::int32_t winRate, std::int32_t winRateUpperLimit);

  // A player match's filter: three ";"-separated clauses (user, group, trophies, card level, win
  // rate joined by " AND "), widening the trophy part by distances 1, 2 and 3; the colosseum's
  // medal and card-level distances in the colosseum.
  [[nodiscard]] static std::string GetPlayerFilterSql(const std::string& userId, const std::string& arenaGroup,
                                                      std::int32_t trophiesOrMedals, float cardLevel, std::int32_t winRate,
                                                      std::int32_t winRateUpperLimit, bool inColiseum,
                                                      const MatchmakingSettings& settings);

  // The region a request names: the best region's main region when the all-regions list (codes
  // separated by ";" or ",") holds it as a whole code; empty (the services layer's default)
  // otherwise.
  [[nodiscard]] static std::string GetRequestRegion(const std::string& bestRegion, const std::string& allRegions,
                                                    const MatchmakingSettings& settings);
  // The same with the network service's best and all regions; empty without a service.
  [[nodiscard]] static std::string GetRequestRegion(const Services::Network* network, const MatchmakingSettings& settings);

  // The room service's name of the simulation's relay plugin, which every room request asks for.
  static std::string& RoomPlugin();
};

}  // namespace client
