#include "client/backend/Analytics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "client/backend/ChestRecords.h"
#include "client/backend/DataManager.h"

namespace backend {
namespace {
IAnalyticsService*& Installed() {
  static IAnalyticsService* service = nullptr;
  return service;
}
}  // namespace

void AnalyticsBridge::SetService(IAnalyticsService* service) { Installed() = service; }
IAnalyticsService* AnalyticsBridge::Service() { return Installed(); }

void AnalyticsBridge::Log(const std::string& text) {
  if (auto* s = Installed()) s->Log(text);
}
void AnalyticsBridge::LogError(const std::string& text) {
  if (auto* s = Installed()) s->LogError(text);
}
void AnalyticsBridge::LogException(const std::string& message) {
  if (auto* s = Installed()) s->LogException(message);
}
void AnalyticsBridge::LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                                        std::int64_t responseCode, std::uint64_t downloadedBytes) {
  if (auto* s = Installed()) s->LogNetworkRequest(url, method, durationMs, responseCode, downloadedBytes);
}

void AnalyticsBridge::CurrencyFlowLog(const std::string& refId, const std::string& movement, const std::string& currency,
                                      std::int64_t amount, std::int64_t wallet, const std::string& context,
                                      const Balances& balances) {
  if (auto* s = Installed()) {
    s->CurrencyFlowLog({AnalyticsUtils::GenerateId(), refId, movement, currency, amount, wallet, context, balances});
  }
}

void AnalyticsBridge::ItemFlowLog(const std::string& refId, const std::string& movement, const std::string& family,
                                  const std::string& subfamily, const std::string& name, std::int32_t amount,
                                  const std::string& context, const Balances& balances) {
  if (auto* s = Installed()) {
    s->ItemFlowLog({AnalyticsUtils::GenerateId(), refId, movement, family, subfamily, name, amount, context, balances});
  }
}

void AnalyticsBridge::ChestOpenLog(const EventChestOpen& event) {
  if (auto* s = Installed()) s->ChestOpenLog(event);
}

void AnalyticsBridge::TrophyProgressionLog(const std::string& refId, std::int32_t currentStage, const std::string& reward,
                                           std::int32_t rewardAmount, std::int32_t totalTrophies,
                                           std::int32_t trophiesEarned, std::int32_t playerLvl, const Balances& balances) {
  if (auto* s = Installed()) {
    s->TrophyProgressionLog({AnalyticsUtils::GenerateId(), refId, currentStage, reward, rewardAmount, totalTrophies,
                             trophiesEarned, playerLvl, balances});
  }
}

Balances AnalyticsUtils::BalancesOf(const UserData& user) {
  return {user.gold, user.gems, user.summonScrolls, user.eventTickets};
}

void AnalyticsUtils::ReportCurrencyAnalytic(const UserData& newData, const std::string& movement,
                                            const std::string& context, const std::string& refId) {
  if (AnalyticsBridge::Service() == nullptr) return;
  const auto installed = DataManagerBase::GetUserData();
  const Balances before = installed ? BalancesOf(*installed) : Balances{};
  const Balances after = BalancesOf(newData);
  const std::pair<const char*, std::int64_t Balances::*> currencies[] = {
      {"coins", &Balances::coins}, {"gems", &Balances::gems}, {"scrolls", &Balances::scrolls}, {"tickets", &Balances::tickets}};
  for (const auto& [name, member] : currencies) {
    const std::int64_t change = after.*member - before.*member;
    if ((movement == "source" && change > 0) || (movement == "sink" && change < 0)) {
      AnalyticsBridge::CurrencyFlowLog(refId, movement, name, std::llabs(change), after.*member, context, after);
    }
  }
}

void AnalyticsUtils::ReportCurrencyAnalytic(std::int32_t amount, const std::string& currencyKey,
                                            const std::string& movement, const std::string& context,
                                            const std::string& refId) {
  if (amount == 0 || (movement != "source" && movement != "sink")) return;
  const auto installed = DataManagerBase::GetUserData();
  const Balances balances = installed ? BalancesOf(*installed) : Balances{};
  const std::int64_t wallet = currencyKey == "coins" ? balances.coins : currencyKey == "gems" ? balances.gems : 0;
  AnalyticsBridge::CurrencyFlowLog(refId, movement, currencyKey, amount, wallet, context, balances);
}

std::string AnalyticsUtils::GetChestSubFamily(const std::string& type) {
  std::string text = type;
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::size_t at = text.find("chest"); at != std::string::npos; at = text.find("chest", at)) text.erase(at, 5);
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  text = first < last ? std::string(first, last) : std::string();
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

void AnalyticsUtils::ReportItemsCardsAnalytics(const std::string& refId, const RewardData* reward, const UserData* user,
                                               const std::string& context, bool isSource) {
  if (reward == nullptr || !reward->cardRewards) return;
  const Balances balances = user != nullptr ? BalancesOf(*user) : Balances{};
  for (const CardData& card : *reward->cardRewards) {
    if (reward->IsCardConvertedToSoftCoin(card.referenceCardId)) continue;
    AnalyticsBridge::ItemFlowLog(refId, isSource ? "source" : "sink", "card", card.GetAnalyticsCardFamily(),
                                 card.GetAnalyticsCardName(), card.amount, context, balances);
  }
}

namespace {
// The `_id` of the cycle chest after the current one; empty after the last or without a cycle.
std::string NextCycleChestId() {
  const auto cycle = DataManagerBase::Cache().GetData<ChestsRewardResultData>();
  if (!cycle || !cycle->chestsRewards) return "";
  const auto& chests = *cycle->chestsRewards;
  const std::int64_t next = static_cast<std::int64_t>(cycle->chestIndex) + 1;
  if (next < 0 || next >= static_cast<std::int64_t>(chests.size())) return "";
  return chests[static_cast<std::size_t>(next)]._id.value_or("");
}
}  // namespace

void AnalyticsUtils::ReportItemChestAnalytics(const std::string& type, const RewardData* reward, const UserData* user,
                                              const std::string& context, bool isSource, bool reportCards) {
  const std::string refId = reward != nullptr && reward->chest ? reward->chest->GetAnalyticsRefId() : GenerateId();
  const std::string subfamily = GetChestSubFamily(type);
  const Balances balances = user != nullptr ? BalancesOf(*user) : Balances{};
  AnalyticsBridge::ItemFlowLog(refId, isSource ? "source" : "sink", "chest", subfamily, type, 1, context, balances);
  if (!isSource && reportCards) ReportItemsCardsAnalytics(refId, reward, user, context, true);
  if (reward == nullptr) return;
  EventChestOpen event;
  event.name = context + "_chest";
  event.id = reward->chest ? reward->chest->chestRewardReference.value_or("") : "";
  event.type = subfamily;
  event.ref_id = refId;
  if (context == "star_system") event.next_chest = NextCycleChestId();
  AnalyticsBridge::ChestOpenLog(event);
}

std::string AnalyticsUtils::GenerateId() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  const std::uint64_t high = generator(), low = generator();
  // Version 4, variant 1.
  const std::uint64_t h = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
  const std::uint64_t l = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
  char buffer[37];
  std::snprintf(buffer, sizeof buffer, "%08llx-%04llx-%04llx-%04llx-%012llx",
                static_cast<unsigned long long>(h >> 32), static_cast<unsigned long long>((h >> 16) & 0xFFFF),
                static_cast<unsigned long long>(h & 0xFFFF), static_cast<unsigned long long>(l >> 48),
                static_cast<unsigned long long>(l & 0xFFFFFFFFFFFFull));
  return buffer;
}

}  // namespace backend
