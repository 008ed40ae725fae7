#pragma once

#include <cstdint>
#include <string>

namespace backend {

struct RewardData;
struct UserData;

// One currency or item movement; balances are the four after the move.
struct Balances {
  std::int64_t coins = 0, gems = 0, scrolls = 0, tickets = 0;
  friend bool operator==(const Balances&, const Balances&) = default;
};
struct CurrencyFlow {
  std::string flowId, refId, movement, currency;
  std::int64_t amount = 0, wallet = 0;
  std::string context;
  Balances balances;
  friend bool operator==(const CurrencyFlow&, const CurrencyFlow&) = default;
};
struct ItemFlow {
  std::string flowId, refId, movement, family, subfamily, name;
  std::int32_t amount = 0;
  std::string context;
  Balances balances;
  friend bool operator==(const ItemFlow&, const ItemFlow&) = default;
};
struct EventChestOpen {
  std::string name, id, type, ref_id, next_chest;
  friend bool operator==(const EventChestOpen&, const EventChestOpen&) = default;
};
struct TrophyProgression {
  std::string id, refId;
  std::int32_t currentStage = 0;
  std::string reward;
  std::int32_t rewardAmount = 0, totalTrophies = 0, trophiesEarned = 0, playerLvl = 0;
  Balances balances;
  friend bool operator==(const TrophyProgression&, const TrophyProgression&) = default;
};

// What the backend layer reports to analytics. The analytics service (its own subsystem, not
// built yet) implements it; until one is installed every report is dropped, as with no
// services registry.
class IAnalyticsService {
 public:
  virtual ~IAnalyticsService() = default;
  virtual void Log(const std::string& text) = 0;
  virtual void LogError(const std::string& text) = 0;
  virtual void LogException(const std::string& message) = 0;
  virtual void LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                                 std::int64_t responseCode, std::uint64_t downloadedBytes) = 0;
  virtual void CurrencyFlowLog(const CurrencyFlow&) {}
  virtual void ItemFlowLog(const ItemFlow&) {}
  virtual void ChestOpenLog(const EventChestOpen&) {}
  virtual void TrophyProgressionLog(const TrophyProgression&) {}
};

struct AnalyticsBridge {
  // Not owned; null removes it.
  static void SetService(IAnalyticsService* service);
  static IAnalyticsService* Service();
  static void Log(const std::string& text);
  static void LogError(const std::string& text);
  static void LogException(const std::string& message);
  static void LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                                std::int64_t responseCode, std::uint64_t downloadedBytes);
  // Each gives the event a new GUID as its flow id (or id).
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

struct AnalyticsUtils {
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
