#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace client {

// Plain value records that callers fill and hand to the analytics facade.

struct EventAppOpen {
  std::chrono::system_clock::time_point dateTime{};
  std::int32_t session = 0;
  std::string currentArena;
};

struct EventMatchEnd {
  std::string matchId;
  std::string terrainName;
  std::string stageName;
  std::string waveBalance;
  std::int32_t endWave = 0;
  std::string reason;
  std::string endReason;
  std::int32_t lives = 0;
  std::int32_t matchDuration = 0;
  float wins = 0;
  float defeats = 0;
  bool vsBot = false;
  bool bossDefeated = false;
  std::string botDifficulty;
  std::int32_t stars = 0;
  std::string arena;
  std::int32_t coins = 0;
  std::int32_t playerLevel = 0;
  std::int32_t goldRemaining = 0;
  bool isEvent = false;
  std::string eventName;
  bool isPrivate = false;
  std::string streakZone;

  // Percent of won games, in single precision; 0 without games.
  [[nodiscard]] float winRate() const;
  // Won plus lost games, cut toward zero.
  [[nodiscard]] std::int32_t gamesPlayed() const;
};

// Win rate in percent over single-precision counts: 0 when both are 0.
float WinRate(float wins, float defeats);

struct CreepEscaped {
  std::string creep_name;
  std::int32_t creep_amount = 0;
  friend bool operator==(const CreepEscaped&, const CreepEscaped&) = default;
};

struct EventFinishWave {
  std::string matchId;
  std::int32_t wave = 0;
  std::int32_t goldSpent = 0;
  std::vector<CreepEscaped> creepsEscaped;
  std::string boosterName;
  std::int32_t boosterLevel = 0;
};

struct EventOpenPopUp {
  std::string name, id, placement, action, ref_id;
  friend bool operator==(const EventOpenPopUp&, const EventOpenPopUp&) = default;
};

struct EventChestOpen {
  std::string name, id, type, ref_id, next_chest;
  friend bool operator==(const EventChestOpen&, const EventChestOpen&) = default;
};

struct EventInAppPurchase {
  std::string inAppPurchaseEventId;
  double purchaseValue = 0;
  std::string productId, productName, productContent, productFamily, productSubFamily, storeId, localCurrency,
      localPrice, receipt, signedReceipt, transactionId, placement;
};

struct EventMetagameTutorial {
  std::string step, type;
  std::int32_t matchesPlayed = 0, matchesWon = 0;
};

struct EventMissions {
  std::string id, type;
  std::int32_t day = 0;
  std::string refId;
  std::int32_t numberOfMatches = 0;
};

struct EventMissionsClaimed {
  std::string id, type;
  std::int32_t day = 0, pointsEarned = 0, pointsTotal = 0, pointsToNextReward = 0;
  std::string refId;
};

struct EventMissionsRewardsClaimed {
  std::string type;
  std::int32_t day = 0, pointsTotal = 0, pointsToNextReward = 0;
  std::string refId;
};

struct EventUaTracker {
  std::string network, adGroup, adId, campaign, clickLabel, creative, trackerName;
};

// The player's consent choices.
struct ConsentMode {
  bool AnalyticsStorage = false, AdStorage = false, AdUserData = false, AdPersonalization = false;
};

// A caught exception as the crash-reporting and monitoring providers report it.
struct AnalyticsException {
  std::string type;
  std::string message;
  std::string stack;
};

// The player's coin, gem, summon-scroll and event-ticket balances, as the caller knows them.
struct AnalyticsBalances {
  std::int32_t coins = 0, gems = 0, scrolls = 0, tickets = 0;
  friend bool operator==(const AnalyticsBalances&, const AnalyticsBalances&) = default;
};

}  // namespace client
