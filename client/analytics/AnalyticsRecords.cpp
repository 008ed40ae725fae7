#include "client/analytics/AnalyticsRecords.h"

namespace client {

float WinRate(float wins, float defeats) {
  if (wins == 0.0f && defeats == 0.0f) return 0.0f;
  // One rounding to single precision at the end: 1 of 3 gives 33.333332.
  return static_cast<float>(static_cast<double>(wins) / (static_cast<double>(wins) + defeats) * 100.0);
}

float EventMatchEnd::winRate() const { return WinRate(wins, defeats); }

std::int32_t EventMatchEnd::gamesPlayed() const { return static_cast<std::int32_t>(wins + defeats); }

}  // namespace client
