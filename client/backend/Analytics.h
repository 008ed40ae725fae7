#pragma once

#include <cstdint>
#include <string>

#include "client/analytics/AnalyticsBridge.h"

namespace backend {

struct RewardData;
struct UserData;

using Balances = client::AnalyticsBalances;
using client::EventChestOpen;

// The backend layer's reports, handed to the client's analytics facade (and so to the
// registry's analytics service; dropped while none is installed).
struct AnalyticsBridge {
  static void Log(const std::string& text);
  static void LogError(const std::string& text);
  // A failure as an exception report with this message.
  static void LogException(const std::string& message);
  static void LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                                std::int64_t responseCode, std::uint64_t downloadedBytes);
  // Each gives the event a new GUID as its flow id; refId travels beside it.
  static void CurrencyFlowLog(const std::string& refId, const std::string& movement, const std::string& currency,
                              std::int64_t amount, std::int64_t wallet, const std::string& context, const Balances& balances);
  static void ItemFlowLog(const std::string& refId, const std::string& movement, const std::string& family,
                          const std::string& subfamily, const std::string& name, std::int32_t amount,
                          const std::string& context, const Balances& balances);
  static void ChestOpenLog(const EventChestOpen& event);
  static void TrophyProgressionLog(const std::string& refId, std::int32_t currentStage, const std::string& reward,
                                   std::int32_t rewardAmount, std::int32_t totalTrophies, std::int32_t trophiesEarned,
                                   std::int32_t playerLvl, const Balances& balances);
};

struct InAppPurchaseData;

struct AnalyticsUtils {
  static constexpr const char* SOFT_COIN_REWARD_KEY = "coins_reward";
  static constexpr const char* HARD_COIN_REWARD_KEY = "gems_reward";
  static constexpr const char* EVENT_TICKETS_REWARD_KEY = "tickets_reward";
  static constexpr const char* EVENT_SCROLLS_REWARD_KEY = "scrolls_reward";
  static constexpr const char* CARD_CHOICE_REWARD_KEY = "card_choice";
  static constexpr const char* TROPHIES_REWARD_KEY = "trophies";
  static constexpr const char* SOFT_COIN_CURRENCY_KEY = "coins";
  static constexpr const char* HARD_COIN_CURRENCY_KEY = "gems";
  static constexpr const char* SCROLLS_CURRENCY_KEY = "scrolls";
  static constexpr const char* TICKETS_CURRENCY_KEY = "tickets";
  static constexpr const char* MOVEMENT_SOURCE = "source";
  static constexpr const char* MOVEMENT_SINK = "sink";

  // A new random GUID: 32 lower-case hexadecimal digits in groups of 8-4-4-4-12.
  static std::string GenerateId();
  // The four balances of a user record (gold as coins, gems, summon scrolls, event tickets).
  static Balances BalancesOf(const UserData& user);
  // For each currency that rose ("source") or fell ("sink") from the installed user's balance to
  // `newData`'s, one currency flow; run before `newData` is installed.
  static void ReportCurrencyAnalytic(const UserData& newData, const std::string& movement, const std::string& context,
                                     const std::string& refId);
  // One flow of `amount` of the named currency ("coins" or "gems") against the installed user's
  // balances; nothing for 0 or another movement.
  static void ReportCurrencyAnalytic(std::int32_t amount, const std::string& currencyKey, const std::string& movement,
                                     const std::string& context, const std::string& refId);

  // A chest type in lower case, "chest" removed, trimmed, blanks as "_": "Gold Chest" -> "gold".
  static std::string GetChestSubFamily(const std::string& type);
  // The sub-family followed by "_chest" unless it already ends so: "Level Up Chest" -> "level_up_chest".
  static std::string GetChestId(const std::string& type);
  // A card asset name without "MG_Tower", "MG_Hero", "MG_", "CardData", "Data", lower case.
  static std::string GetAnalyticsCardName(const std::string& name);
  // One item flow of the card choice ("card_choice" as reference, family, sub-family and name);
  // for a sink with `reportCards`, the reward's cards as sources.
  static void ReportItemCardChoiceAnalytics(const RewardData* reward, const UserData* user, const std::string& context,
                                            bool isSource, bool reportCards);
  // The same with "card_reward".
  static void ReportItemCardRewardAnalytics(const RewardData* reward, const UserData* user, const std::string& context,
                                            bool isSource, bool reportCards);
  // The shared pop-up id: a new flow id is stored when it is empty. Kept in memory only.
  static std::string GetIdForPopUp();
  static void ClearIdForPopUp();
  // The contents of an offer, its items joined by " - " ("500 coins - big chest"); empty without
  // the offer or its items. Throws for a chest item without a title and for a card reward whose
  // owned card or catalogue entry is unknown.
  static std::string GetAnalyticsPurchaseContent(const InAppPurchaseData* data, std::int32_t gemsMultiplier);
  // When `condition` holds: the message to the engine's error log and to analytics.
  static void LogError(bool condition, const std::string& message);

  // One item flow per card of the reward that was not turned into gold; nothing without a
  // reward or its card list. A null user reports zero balances.
  static void ReportItemsCardsAnalytics(const std::string& refId, const RewardData* reward, const UserData* user,
                                        const std::string& context, bool isSource);
  // The chest as one item flow; for a sink with `reportCards`, the cards won as sources; then,
  // with a reward, the chest-open record ("star_system" names the cycle's next chest).
  static void ReportItemChestAnalytics(const std::string& type, const RewardData* reward, const UserData* user,
                                       const std::string& context, bool isSource, bool reportCards);
};

}  // namespace backend
