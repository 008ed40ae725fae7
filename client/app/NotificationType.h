#pragma once

#include <cstdint>

namespace client {

// The kinds of local notification; a notification's id is its number.
enum class NotificationType : std::int32_t {
  TwoDaysReminder = 1,
  DailyReminder = 2,
  SixHoursAfterLastWon = 3,
  DailyChestTimeReached = 4,
  StarSystemTimeReached = 5,
  TrophyRoadRewards = 6,
  RookieReminder = 7,
  Debug = 8,
};

}  // namespace client
