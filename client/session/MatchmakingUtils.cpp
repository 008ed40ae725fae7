/*
 * Builds the filter text of a match request and picks the region it names. GetPlayerFilterSql
 * joins the clauses of the smaller builders, whose texts pass through Quoted and whose card levels
 * pass through TwoDecimals. GetRequestRegion maps the best region to its group's main region and
 * confirms it with ListsCode. Settings are read from the caller's object on each call, and the
 * plugin name is the only state kept here.
 */
#include "client/session/MatchmakingUtils.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "client/session/MatchmakingConstants.h"
#include "client/session/MatchmakingSettings.h"
#include "client/session/Network.h"

namespace client {
namespace {

// The value as a quoted literal of the filter language.
std::string Quoted(const std::string& value, const char* field) {
  std::string quoted = "'";
  for (const char c : value) {
    // Compared as unsigned, since a signed char would make UTF-8 bytes from 0x80 up negative and
    // refuse them as below 0x20.
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) throw std::invalid_argument(std::string(field) + " holds a control character");
    // The added quote keeps the text inside its literal: O'Neil becomes 'O''Neil'.
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

std::string TwoDecimals(float value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value), std::chars_format::fixed, 2);
  if (result.ec != std::errc()) throw std::invalid_argument("a card level out of range");
  // to_chars writes no terminating zero, so the end pointer bounds the text.
  return std::string(buffer, result.ptr);
}

// Compares whole entries, spaces trimmed and case kept: in "eu; us" the code "us" matches, while
// "u" does not. An empty code would match an empty entry, so the caller rules it out first.
bool ListsCode(std::string_view list, std::string_view code) {
  std::size_t start = 0;
  while (start <= list.size()) {
    // The last entry has no separator after it; clamping npos to the size ends it there, and the
    // next start, size + 1, ends the loop.
    const std::size_t end = std::min(list.find_first_of(";,", start), list.size());
    std::string_view entry = list.substr(start, end - start);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry == code) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string MatchmakingUtils::GetUserFilterSql(const std::string& userId) {
  return std::string(MatchmakingConstants::FILTERING_PROP_USER_ID) + " != " + Quoted(userId, "userId");
}

std::string MatchmakingUtils::GetEventFilterSql(const std::string& eventId) {
  return std::string(MatchmakingConstants::FILTERING_PROP_EVENT) + " = " + Quoted(eventId, "eventId");
}

std::string MatchmakingUtils::GetArenaFilterSql(const std::string& arenaGroup) {
  return std::string(MatchmakingConstants::FILTERING_PROP_ARENA) + " = " + Quoted(arenaGroup, "arenaGroup");
}

std::string MatchmakingUtils::GetCardLevelFilterSql(float cardLevel, float range) {
  // Level 4 with range 5 gives 0.00 to 9.00, and level 98 gives 93.00 to 100.00.
  const float low = std::max(0.0f, cardLevel - range);
  const float high = std::min(100.0f, cardLevel + range);
  const std::string key = MatchmakingConstants::FILTERING_PROP_CARD_LEVEL;
  return key + " >= " + TwoDecimals(low) + " AND " + key + " <= " + TwoDecimals(high);
}

std::string MatchmakingUtils::GetTrophiesOrMedalsFilterSql(std::int32_t trophies, std::int32_t range) {
  // The 64-bit sums cannot overflow near the int32 limits. 40 trophies with range 50 give 0 to 90.
  const std::int64_t low = std::max<std::int64_t>(0, std::int64_t{trophies} - range);
  const std::int64_t high = std::int64_t{trophies} + range;
  const std::string key = MatchmakingConstants::FILTERING_PROP_TROPHIES_OR_MEDALS;
  return key + " >= " + std::to_string(low) + " AND " + key + " <= " + std::to_string(high);
}

std::string MatchmakingUtils::GetWinRateFilterSql(std::int32_t winRate, std::int32_t winRateUpperLimit) {
  // TRUE is a neutral term, so the caller can join this part with AND in either case. With a limit
  // of 60, a rate of 59 gives TRUE and a rate of 60 gives "60 <= " and the key.
  if (winRate < winRateUpperLimit) return "TRUE";
  return std::to_string(winRateUpperLimit) + " <= " + MatchmakingConstants::FILTERING_PROP_WIN_RATE;
}

std::string MatchmakingUtils::GetPlayerFilterSql(const std::string& userId, const std::string& arenaGroup,
                                                 std::int32_t trophiesOrMedals, float cardLevel, std::int32_t winRate,
                                                 std::int32_t winRateUpperLimit, bool inColiseum,
                                                 const MatchmakingSettings& settings) {
  const std::int32_t distances[] = {
      inColiseum ? settings.filterColiseumMedalsDistance1 : settings.filterTrophiesDistance1,
      inColiseum ? settings.filterColiseumMedalsDistance2 : settings.filterTrophiesDistance2,
      inColiseum ? settings.filterColiseumMedalsDistance3 : settings.filterTrophiesDistance3,
  };
  const std::string user = GetUserFilterSql(userId);
  const std::string group = GetArenaFilterSql(arenaGroup);
  const std::string cards = GetCardLevelFilterSql(
      cardLevel, inColiseum ? settings.filterColiseumCardLevelDistance1 : settings.filterCardLevelDistance1);
  const std::string winRatePart = GetWinRateFilterSql(winRate, winRateUpperLimit);
  std::string filter;
  // Only the trophy part changes between clauses. With a new asset's distances, 200 trophies
  // outside the coliseum give 185 to 215, then 150 to 250, then 50 to 350.
  for (const std::int32_t distance : distances) {
    if (!filter.empty()) filter += ";";
    filter += user + " AND " + group + " AND " + GetTrophiesOrMedalsFilterSql(trophiesOrMedals, distance) + " AND " + cards +
              " AND " + winRatePart;
  }
  return filter;
}

std::string MatchmakingUtils::GetRequestRegion(const std::string& bestRegion, const std::string& allRegions,
                                               const MatchmakingSettings& settings) {
  if (bestRegion.empty()) return "";
  const std::string main = settings.GetMainRegion(bestRegion);
  // The list is searched for the main region, not the best one. With the group eu, uk and best
  // region uk, the list "eu;us" gives eu, while "uk;us" gives an empty text.
  if (main.empty() || allRegions.empty() || !ListsCode(allRegions, main)) return "";
  return main;
}

std::string MatchmakingUtils::GetRequestRegion(const Services::Network* network, const MatchmakingSettings& settings) {
  if (network == nullptr) return "";
  return GetRequestRegion(network->BestRegion(), network->AllRegions(), settings);
}

std::string& MatchmakingUtils::RoomPlugin() {
  // Callers get a reference to the one stored name, so an assignment through it changes what later
  // calls return.
  static std::string plugin = "LockstepRelay";
  return plugin;
}

}  // namespace client
