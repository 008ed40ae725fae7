/*
 * Turns rewards, purchases and balance changes into analytics events. The utility methods derive
 * names, reference ids and amounts, then hand them to this namespace's bridge, which adapts the
 * arguments and forwards to the client's bridge of the same name. Balances attached to an event
 * come from the user passed in or from the installed user data, and are zero when there is none.
 * Flows are named "source" for what the player gains and "sink" for what is spent. One piece of
 * state outlives a call: the pop-up id, kept until it is cleared.
 */
#include "client/backend/Analytics.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <climits>
#include <stdexcept>

#include "client/backend/CardsDataManager.h"
#include "client/backend/ChestRecords.h"
#include "client/backend/ShopRecords.h"
#include "platform/engine/Logger.h"
#include "client/backend/DataManager.h"

namespace backend {
namespace {
// Saturates instead of wrapping: 3000000000 becomes 2147483647, so a huge amount cannot turn
// negative in a report.
std::int32_t Clamp32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}
}  // namespace

// The client qualifier is essential in these forwarders: inside this class a bare AnalyticsBridge
// names the class itself, and the call would recurse.
void AnalyticsBridge::Log(const std::string& text) { client::AnalyticsBridge::Log(text); }
void AnalyticsBridge::LogError(const std::string& text) { client::AnalyticsBridge::LogError(text); }
void AnalyticsBridge::LogException(const std::string& message) {
  client::AnalyticsBridge::LogException(client::AnalyticsException{"Exception", message, ""});
}
void AnalyticsBridge::LogNetworkRequest(const std::string& url, const std::string& method, std::int64_t durationMs,
                                        std::int64_t responseCode, std::uint64_t downloadedBytes) {
  client::AnalyticsBridge::LogNetworkRequest(url, method, durationMs, responseCode, downloadedBytes);
}

void AnalyticsBridge::CurrencyFlowLog(const std::string& refId, const std::string& movement, const std::string& currency,
                                      std::int64_t amount, std::int64_t wallet, const std::string& context,
                                      const Balances& balances) {
  // The amount and wallet arrive as 64-bit values but the client's event takes 32 bits, hence the
  // clamping here.
  client::AnalyticsBridge::CurrencyFlowLog(refId, movement, currency, Clamp32(amount), Clamp32(wallet), context, balances);
}

void AnalyticsBridge::ItemFlowLog(const std::string& refId, const std::string& movement, const std::string& family,
                                  const std::string& subfamily, const std::string& name, std::int32_t amount,
                                  const std::string& context, const Balances& balances) {
  client::AnalyticsBridge::ItemFlowLog(refId, movement, family, subfamily, name, amount, context, balances);
}

void AnalyticsBridge::ChestOpenLog(const EventChestOpen& event) { client::AnalyticsBridge::ChestOpenLog(event); }

void AnalyticsBridge::TrophyProgressionLog(const std::string& refId, std::int32_t currentStage, const std::string& reward,
                                           std::int32_t rewardAmount, std::int32_t totalTrophies,
                                           std::int32_t trophiesEarned, std::int32_t playerLvl, const Balances& balances) {
  client::AnalyticsBridge::TrophyProgressionLog(refId, currentStage, reward, rewardAmount, totalTrophies, trophiesEarned,
                                                playerLvl, balances);
}

Balances AnalyticsUtils::BalancesOf(const UserData& user) {
  // The values are matched by position, so this order must follow the members of Balances; gold is
  // what the events call coins.
  return {user.gold, user.gems, user.summonScrolls, user.eventTickets};
}

// Compares the new data with the installed user data, so it must run before newData is installed,
// or each change is zero. Going from 100 to 150 coins as a "source" logs amount 50 with wallet
// 150; the same change as a "sink" logs nothing. With no installed user, the whole new balance
// counts as gained.
void AnalyticsUtils::ReportCurrencyAnalytic(const UserData& newData, const std::string& movement,
                                            const std::string& context, const std::string& refId) {
  // Without an installed bridge there is no receiver, so the comparison is skipped.
  if (client::AnalyticsBridge::Installed() == nullptr) return;
  const auto installed = DataManagerBase::GetUserData();
  const Balances before = installed ? BalancesOf(*installed) : Balances{};
  const Balances after = BalancesOf(newData);
  const std::pair<const char*, std::int32_t Balances::*> currencies[] = {
      {"coins", &Balances::coins}, {"gems", &Balances::gems}, {"scrolls", &Balances::scrolls}, {"tickets", &Balances::tickets}};
  for (const auto& [name, member] : currencies) {
    // Widened before subtracting, because the difference of two 32-bit balances may not fit in 32
    // bits.
    const std::int64_t change = static_cast<std::int64_t>(after.*member) - before.*member;
    if ((movement == "source" && change > 0) || (movement == "sink" && change < 0)) {
      // The direction is carried by the movement, so the amount is sent as an absolute value.
      AnalyticsBridge::CurrencyFlowLog(refId, movement, name, std::llabs(change), after.*member, context, after);
    }
  }
}

void AnalyticsUtils::ReportCurrencyAnalytic(std::int32_t amount, const std::string& currencyKey,
                                            const std::string& movement, const std::string& context,
                                            const std::string& refId) {
  // Unlike the comparing overload, this one takes the amount as given, without changing its sign,
  // and drops zero amounts and unknown movements.
  if (amount == 0 || (movement != "source" && movement != "sink")) return;
  const auto installed = DataManagerBase::GetUserData();
  const Balances balances = installed ? BalancesOf(*installed) : Balances{};
  // The wallet is looked up for coins and gems only; another currency key is reported with wallet
  // 0, though its balance is still in the attached balances.
  const std::int64_t wallet = currencyKey == "coins" ? balances.coins : currencyKey == "gems" ? balances.gems : 0;
  AnalyticsBridge::CurrencyFlowLog(refId, movement, currencyKey, amount, wallet, context, balances);
}

// Reduces a chest type to a key: "Level Up Chest" becomes "level up " once lowered and stripped,
// then "level up" after trimming, then "level_up". Lowering comes first so that the search for
// "chest" ignores case.
std::string AnalyticsUtils::GetChestSubFamily(const std::string& type) {
  std::string text = type;
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (std::size_t at = text.find("chest"); at != std::string::npos; at = text.find("chest", at)) text.erase(at, 5);
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  const auto first = std::find_if_not(text.begin(), text.end(), blank);
  const auto last = std::find_if_not(text.rbegin(), text.rend(), blank).base();
  // For text that is all blanks, first is the end and last the beginning; the comparison turns
  // that reversed range into an empty string.
  text = first < last ? std::string(first, last) : std::string();
  std::replace(text.begin(), text.end(), ' ', '_');
  return text;
}

void AnalyticsUtils::ReportItemsCardsAnalytics(const std::string& refId, const RewardData* reward, const UserData* user,
                                               const std::string& context, bool isSource) {
  if (reward == nullptr || !reward->cardRewards) return;
  const Balances balances = user != nullptr ? BalancesOf(*user) : Balances{};
  for (const CardData& card : *reward->cardRewards) {
    // A card that was converted to soft coin never reaches the player as a card, so no card flow
    // is logged for it.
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
  // Widened before adding one so the largest index cannot overflow; the check below also rejects
  // negative results before the cast to an unsigned index.
  const std::int64_t next = static_cast<std::int64_t>(cycle->chestIndex) + 1;
  if (next < 0 || next >= static_cast<std::int64_t>(chests.size())) return "";
  return chests[static_cast<std::size_t>(next)]._id.value_or("");
}
}  // namespace

// Opening a chest is a "sink" of the chest and, with reportCards, a "source" of its cards. All
// events of one call share refId, which lets the chest, its cards and the open event be joined
// later. Without a reward, the chest flow is still logged, under a fresh id, but no open event
// follows.
void AnalyticsUtils::ReportItemChestAnalytics(const std::string& type, const RewardData* reward, const UserData* user,
                                              const std::string& context, bool isSource, bool reportCards) {
  const std::string refId = reward != nullptr && reward->chest ? reward->chest->GetAnalyticsRefId() : GenerateId();
  const std::string subfamily = GetChestSubFamily(type);
  const Balances balances = user != nullptr ? BalancesOf(*user) : Balances{};
  AnalyticsBridge::ItemFlowLog(refId, isSource ? "source" : "sink", "chest", subfamily, type, 1, context, balances);
  if (!isSource && reportCards) ReportItemsCardsAnalytics(refId, reward, user, context, true);
  if (reward == nullptr) return;
  EventChestOpen event;
  // The context "star_system" gives the name "star_system_chest"; that same context is the one
  // that also reports the next chest of the cycle.
  event.name = context + "_chest";
  event.id = reward->chest ? reward->chest->chestRewardReference.value_or("") : "";
  event.type = subfamily;
  event.ref_id = refId;
  if (context == "star_system") event.next_chest = NextCycleChestId();
  AnalyticsBridge::ChestOpenLog(event);
}

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Every occurrence of `part` in the text as it stands, left to right, removed in one pass.
void RemoveAll(std::string& text, const std::string& part) {
  // The kept pieces are collected apart, so text joined by a removal is not searched again: taking
  // "ab" out of "aabb" leaves "ab". The part must not be empty, or the search would never advance.
  std::string kept;
  std::size_t from = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, from)) {
    kept.append(text, from, at - from);
    from = at + part.size();
  }
  kept.append(text, from, std::string::npos);
  text = std::move(kept);
}

// One item flow under a fixed name; for a sink with `reportCards`, the reward's cards as sources.
void ReportNamedItem(const std::string& key, const RewardData* reward, const UserData* user, const std::string& context,
                     bool isSource, bool reportCards) {
  // The key also serves as reference id, family, subfamily and name, so these events share one id
  // across calls, unlike chest flows.
  const Balances balances = user != nullptr ? AnalyticsUtils::BalancesOf(*user) : Balances{};
  AnalyticsBridge::ItemFlowLog(key, isSource ? "source" : "sink", key, key, key, 1, context, balances);
  if (!isSource && reportCards) AnalyticsUtils::ReportItemsCardsAnalytics(key, reward, user, context, true);
}

// A function-local static, built on first use; the empty string means that no id is currently
// assigned.
std::string& PopUpId() {
  static std::string id;
  return id;
}

// Takes the raw integer because the catalogue record holds one; a value outside the known rarities
// gives an empty name instead of failing.
const char* RarityName(std::int32_t rarity) {
  switch (rarity) {
    case static_cast<std::int32_t>(MetagameCard::CardRarity::COMMON):
      return "common";
    case static_cast<std::int32_t>(MetagameCard::CardRarity::RARE):
      return "rare";
    case static_cast<std::int32_t>(MetagameCard::CardRarity::EPIC):
      return "epic";
    case static_cast<std::int32_t>(MetagameCard::CardRarity::LEGENDARY):
      return "legendary";
    default:
      return "";
  }
}

// Combines two sources: the player's own card for name, family and ownership, and the catalogue
// for rarity. The result has the form "name (rarity family) x5". A missing card or catalogue entry
// throws, and the exception passes through GetAnalyticsPurchaseContent to its caller.
std::string CardRewardContent(const ItemPurchaseData& item) {
  if (!item.cardReward) throw std::runtime_error("card reward item without its card");
  const std::string refId = item.cardReward->ReferenceCardId.value_or("");
  auto* cards = CardsDataManager::Instance();
  const auto card = cards->GetCardDataByRefId(refId);
  if (!card) throw std::runtime_error("card reward of a card the player does not own: " + refId);
  const auto references = cards->GetCardReferencesData();
  const auto reference = references ? references->GetCardReference(refId) : std::nullopt;
  if (!reference) throw std::runtime_error("card reward of a card missing from the catalogue: " + refId);
  return card->GetAnalyticsCardName() + " (" + RarityName(reference->rarity) + " " + card->GetAnalyticsCardFamily() +
         ") x" + std::to_string(item.cardReward->Amount);
}

}  // namespace

// Puts back the word that GetChestSubFamily removes, in one fixed form: "Gold Chest" becomes
// "gold" and then "gold_chest".
std::string AnalyticsUtils::GetChestId(const std::string& type) {
  const std::string subfamily = GetChestSubFamily(type);
  const std::string suffix = "_chest";
  const bool ends = subfamily.size() >= suffix.size() &&
                    subfamily.compare(subfamily.size() - suffix.size(), suffix.size(), suffix) == 0;
  if (ends) return subfamily;
  // A type already written level_up_chest leaves "level_up_": its id stays level_up_chest.
  if (!subfamily.empty() && subfamily.back() == '_') return subfamily + "chest";
  return subfamily + suffix;
}

std::string AnalyticsUtils::GetAnalyticsCardName(const std::string& name) {
  std::string text = name;
  // Longer parts must come before the shorter ones they contain. "MG_HeroKnightCardData" becomes
  // "Knight"; removing "MG_" or "Data" first would leave "Hero" or "Card" behind. Matching is
  // case-sensitive, so lowering waits until the end.
  for (const char* part : {"MG_Tower", "MG_Hero", "MG_", "CardData", "Data"}) RemoveAll(text, part);
  return Lower(text);
}

void AnalyticsUtils::ReportItemCardChoiceAnalytics(const RewardData* reward, const UserData* user,
                                                   const std::string& context, bool isSource, bool reportCards) {
  ReportNamedItem("card_choice", reward, user, context, isSource, reportCards);
}

void AnalyticsUtils::ReportItemCardRewardAnalytics(const RewardData* reward, const UserData* user,
                                                   const std::string& context, bool isSource, bool reportCards) {
  ReportNamedItem("card_reward", reward, user, context, isSource, reportCards);
}

// Creates the id on first request and returns the same one until ClearIdForPopUp, so events of one
// pop-up can be tied together. Clear it between pop-ups, or the next one inherits the id.
std::string AnalyticsUtils::GetIdForPopUp() {
  if (PopUpId().empty()) PopUpId() = GenerateId();
  return PopUpId();
}

void AnalyticsUtils::ClearIdForPopUp() { PopUpId().clear(); }

// Builds one line for a purchase in item order, such as "500 coins - 160 gems" for 500 soft coins
// and 80 hard coins with a multiplier of 2. The multiplier applies to gems alone. Null data or no
// item list gives an empty string, while an incomplete chest or card item throws.
std::string AnalyticsUtils::GetAnalyticsPurchaseContent(const InAppPurchaseData* data, std::int32_t gemsMultiplier) {
  if (data == nullptr || !data->items) return "";
  std::string text;
  bool first = true;
  for (const ItemPurchaseData& item : *data->items) {
    if (!first) text += " - ";
    first = false;
    const std::string type = item.type.value_or("");
    if (type == "SoftCoin") {
      text += std::to_string(item.value) + " coins";
    } else if (type == "HardCoin") {
      // Multiplied in 64 bits, since a large pack times the multiplier could overflow 32.
      text += std::to_string(static_cast<std::int64_t>(item.value) * gemsMultiplier) + " gems";
    } else if (type == "ChestsRewards") {
      if (!item.title) throw std::runtime_error("chest item without a title");
      text += Lower(*item.title);
    } else if (type == "SummonScrolls") {
      text += std::to_string(item.value) + " scrolls";
    } else if (type == "EventTicket") {
      text += std::to_string(item.value) + " tickets";
    } else if (type == "CardReward") {
      text += CardRewardContent(item);
    }
  }
  return text;
}

// Reports when the condition is true, the reverse of an assertion, so pass the test for the
// failure itself. The message goes to both the local log and analytics.
void AnalyticsUtils::LogError(bool condition, const std::string& message) {
  if (!condition) return;
  engine::Logger::LogError(message);
  AnalyticsBridge::LogError(message);
}

std::string AnalyticsUtils::GenerateId() { return client::AnalyticsBridge::GenerateId(); }

}  // namespace backend
