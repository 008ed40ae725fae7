/*
 * Turns the long positional calls of the analytics contract into small records that a test can
 * store and compare with ==. A report reaches one of the overrides, which packs or forwards its
 * arguments to a virtual hook of the same class; a test's recorder overrides the hooks it wants
 * and the others do nothing. The base stores nothing, so keeping and clearing records belongs to
 * the derived recorder.
 */
#pragma once

#include <cstdint>
#include <string>

#include "client/analytics/IAnalyticsService.h"
#include "client/backend/Analytics.h"

namespace backend {

// The backend layer's flows as the analytics contract receives them: `flowId` is the flow id the
// facade made, `refId` the caller's reference.
struct CurrencyFlow {
  std::string flowId, refId, movement, currency;
  std::int64_t amount = 0, wallet = 0;
  std::string context;
  Balances balances;
  // Equality covers flowId as well, so a test that compares whole records has to copy the received
  // id into the expected one first.
  friend bool operator==(const CurrencyFlow&, const CurrencyFlow&) = default;
};
struct ItemFlow {
  std::string flowId, refId, movement, family, subfamily, name;
  std::int32_t amount = 0;
  std::string context;
  Balances balances;
  friend bool operator==(const ItemFlow&, const ItemFlow&) = default;
};
struct TrophyProgression {
  std::string id, refId;
  std::int32_t currentStage = 0;
  std::string reward;
  std::int32_t rewardAmount = 0, totalTrophies = 0, trophiesEarned = 0, playerLvl = 0;
  Balances balances;
  friend bool operator==(const TrophyProgression&, const TrophyProgression&) = default;
};

// An analytics service for tests that hands the backend layer's reports on as the records above.
class RecordingBase : public client::EmptyAnalyticsService {
 public:
  virtual void LogExceptionMessage(const std::string& /*message*/) {}
  virtual void CurrencyFlowLog(const CurrencyFlow&) {}
  virtual void ItemFlowLog(const ItemFlow&) {}
  virtual void ChestOpenLog(const client::EventChestOpen&) {}
  virtual void TrophyProgressionLog(const TrophyProgression&) {}

  void LogException(const client::AnalyticsException& exception) override { LogExceptionMessage(exception.message); }
  void EventCurrencyFlow(const std::string& refId, const std::string& movement, const std::string& name,
                         std::int32_t amount, std::int32_t wallet, const std::string& context,
                         const std::string& currencyId, const client::AnalyticsBalances& balances) override {
    // The contract's first argument is the generated flow id and currencyId is the caller's
    // reference, so they fill flowId and refId in that order. Both are strings, so a swap would
    // still compile.
    CurrencyFlowLog({refId, currencyId, movement, name, amount, wallet, context, balances});
  }
  void EventItemFlow(const std::string& refId, const std::string& movement, const std::string& family,
                     const std::string& subfamily, const std::string& name, std::int32_t amount,
                     const std::string& context, const std::string& itemId,
                     const client::AnalyticsBalances& balances) override {
    ItemFlowLog({refId, itemId, movement, family, subfamily, name, amount, context, balances});
  }
  void EventChestOpen(const client::EventChestOpen& event) override { ChestOpenLog(event); }
  void EventTrophyProgression(const std::string& refId, std::int32_t currentStage, const std::string& reward,
                              std::int32_t rewardAmount, std::int32_t totalTrophies, std::int32_t trophiesEarned,
                              const std::string& trophyId, std::int32_t playerLevel,
                              const client::AnalyticsBalances& balances) override {
    // Here the contract's refId stays refId and trophyId becomes id, unlike in the two flows
    // above.
    TrophyProgressionLog(
        {trophyId, refId, currentStage, reward, rewardAmount, totalTrophies, trophiesEarned, playerLevel, balances});
  }
};

}  // namespace backend
