/*
 * Defines the records in which chests, their contents and claimed rewards pass between the backend
 * and the client. A record is written as a list macro, one F entry per field with its type, member
 * name and backend key, and BACKEND_FIELDS turns that list into the struct's members. Text, Opt
 * and List fields can be absent, while a plain std::int32_t has no absent state. ChestData and
 * ChestRewardData are the building blocks; the answer records further down wrap them together with
 * the user, cards and actions that ChestsDataManager hands on. A record has to be declared above
 * the ones that name it.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "client/backend/CardRecords.h"
#include "client/backend/UserRecords.h"
#include "client/backend/Wire.h"

namespace backend {

// These are plain C strings: == between two of them compares addresses, while == with a
// std::string compares characters. The spelling follows no single pattern ("Level Up Chest" has
// spaces, "RoyalGold" has none), so use the constant instead of building the text from its name.
struct ChestTypes {
  static constexpr const char* CHEST_LEVEL_UP = "Level Up Chest";
  static constexpr const char* CHEST_GOLD = "Gold";
  static constexpr const char* CHEST_MAGICAL = "Magical";
  static constexpr const char* CHEST_SILVER = "Silver";
  static constexpr const char* CHEST_BRAVERY = "Bravery";
  static constexpr const char* CHEST_ROYAL_GOLD = "RoyalGold";
  static constexpr const char* CHEST_ROYAL_SILVER = "RoyalSilver";
  static constexpr const char* CHEST_ROYAL_BRONZE = "RoyalBronze";
};

// The second half of a chest's classification: ChestData and ChestRewardData carry `subType`
// beside `type` as a separate field.
struct ChestSubTypes {
  static constexpr const char* CHEST_SUBTYPE_SPECIAL = "Special";
  static constexpr const char* CHEST_SUBTYPE_RARE = "Rare";
  static constexpr const char* CHEST_SUBTYPE_COMMON = "Common";
};

// Lines are joined before comments are stripped, so a // comment inside this list would swallow
// the entries after it. A new entry needs the trailing backslash unless it comes last. The gem and
// gold prices and `amount` are Text here and need parsing before arithmetic. `opened` is Text too:
// testing it as a condition tells whether it is present, not what it says.
#define BACKEND_CHEST_DATA(F)                                   \
  F(Text, code, "code", -1)                                     \
  F(Text, userId, "userId", -1)                                 \
  F(std::int32_t, starsRequiredToOpen, "starsRequiredToOpen", -1) \
  F(Text, openInGems, "openInGems", -1)                         \
  F(Text, openInGold, "openInGold", -1)                         \
  F(Text, openInTime, "openInTime", -1)                         \
  F(Text, amount, "amount", -1)                                 \
  F(Text, type, "type", -1)                                     \
  F(Text, subType, "subType", -1)                               \
  F(Text, chestRewardReference, "chestRewardReference", -1)     \
  F(List<std::string>, rewards, "rewards", -1)                  \
  F(Text, _id, "_id", -1)                                       \
  F(Text, createdAt, "createdAt", -1)                           \
  F(Text, opened, "opened", -1)                                 \
  F(Text, ref_id, "ref_id", -1)
// `_id` and `ref_id` are separate fields, and only `ref_id` feeds the analytics id. Where several
// reports must agree, call GetAnalyticsRefId once and keep the answer, since without a `ref_id`
// two calls give two different ids.
struct ChestData {
  // Where an opened chest comes from; each source has its own backend opening.
  enum class EChestSource : std::int32_t { XpRoad = 0, TrophyRoad = 1, Bravery = 2, Stars = 3, Purchase = 4, Other = 5 };
  BACKEND_FIELDS(ChestData, BACKEND_CHEST_DATA)
  // `ref_id` when present and not empty, else a fresh identifier on every call.
  [[nodiscard]] std::string GetAnalyticsRefId() const;
};

#define BACKEND_CHESTS_DATA(F) F(List<ChestData>, chests, "chests", -1)
// FormChestToUser stores one of these with a list of one chest, or an empty list when none was
// granted.
struct ChestsData {
  BACKEND_FIELDS(ChestsData, BACKEND_CHESTS_DATA)
};
// Same fields as ChestsData but a type of its own, because the data cache is asked for a record by
// type alone. Merging the two would make them share one cache entry.
struct UserChestsData {
  BACKEND_FIELDS(UserChestsData, BACKEND_CHESTS_DATA)
};

// The backend's key is spelled "matchesRequiered".
#define BACKEND_CHEST_REWARD_DATA(F)                                     \
  F(Text, type, "type", -1)                                              \
  F(Text, subType, "subType", -1)                                        \
  F(Text, amount, "amount", -1)                                          \
  F(std::int32_t, commonSpell, "commonSpell", -1)                        \
  F(std::int32_t, commonTower, "commonTower", -1)                        \
  F(std::int32_t, commonHeroes, "commonHeroes", -1)                      \
  F(std::int32_t, rareSpell, "rareSpell", -1)                            \
  F(std::int32_t, rareTower, "rareTower", -1)                            \
  F(std::int32_t, rareHeroes, "rareHeroes", -1)                          \
  F(std::int32_t, epicSpell, "epicSpell", -1)                            \
  F(std::int32_t, epicTower, "epicTower", -1)                            \
  F(std::int32_t, epicHeroes, "epicHeroes", -1)                          \
  F(std::int32_t, legendarySpell, "legendarySpell", -1)                  \
  F(std::int32_t, legendaryTower, "legendaryTower", -1)                  \
  F(std::int32_t, legendaryHeroes, "legendaryHeroes", -1)                \
  F(Text, _id, "_id", -1)                                                \
  F(std::int32_t, starsRequiredToOpen, "starsRequiredToOpen", -1)        \
  F(Opt<std::int32_t>, openInGems, "openInGems", -1)                     \
  F(Text, openInTime, "openInTime", -1)                                  \
  F(std::int32_t, matchesRequiered, "matchesRequiered", -1)              \
  F(std::int32_t, goldReward, "goldReward", -1)                          \
  F(std::int32_t, gemReward, "gemReward", -1)                            \
  F(std::int32_t, eventTicketReward, "eventTicketReward", -1)            \
  F(std::int32_t, randomQuantitySpell, "randomQuantitySpell", -1)        \
  F(std::int32_t, randomQuantityTower, "randomQuantityTower", -1)        \
  F(std::int32_t, randomQuantityHero, "randomQuantityHero", -1)          \
  F(std::int32_t, epicPercentageMin, "epicPercentageMin", -1)            \
  F(std::int32_t, epicPercentageMax, "epicPercentageMax", -1)            \
  F(std::int32_t, rarePercentageMin, "rarePercentageMin", -1)            \
  F(std::int32_t, rarePercentageMax, "rarePercentageMax", -1)            \
  F(std::int32_t, legendaryPercentageMin, "legendaryPercentageMin", -1)  \
  F(std::int32_t, legendaryPercentageMax, "legendaryPercentageMax", -1)  \
  F(Opt<std::int32_t>, randomInsuredCommon, "randomInsuredCommon", -1)   \
  F(Opt<std::int32_t>, randomInsuredRare, "randomInsuredRare", -1)       \
  F(Opt<std::int32_t>, randomInsuredEpic, "randomInsuredEpic", -1)       \
  F(Opt<std::int32_t>, randomInsuredLegendary, "randomInsuredLegendary", -1)
// The guaranteed counts form a grid of four rarities by three kinds (spell, tower, heroes), twelve
// fields in all. The percentage ranges cover rare, epic and legendary but not common. The
// `randomInsured...` counts are Opt, so absent differs from 0 there, unlike in the grid.
// `openInGems` is a number here but Text in ChestData.
struct ChestRewardData {
  BACKEND_FIELDS(ChestRewardData, BACKEND_CHEST_REWARD_DATA)
  [[nodiscard]] std::int32_t GetAmountCardsByRarity(MetagameCard::CardRarity rarity) const;
  [[nodiscard]] std::int32_t GetAmountRandom() const;
  [[nodiscard]] MetagameCard::CardRarity GetExtraCardRarity() const;
  // Empties and refills one list that the record owns and returns it: a kept reference sees
  // the next call's result. COMMON is never in it.
  const std::vector<MetagameCard::CardRarity>& GetAvailableRandomRarities();

 private:
  // Backing store of GetAvailableRandomRarities, which is why that method is not const. It stands
  // outside the field list, so it has no backend key. A reference to it must not outlive the
  // record.
  std::vector<MetagameCard::CardRarity> availableRarities;
};

#define BACKEND_CHESTS_REWARDS_DATA(F) F(List<ChestRewardData>, chestsRewards, "chestsRewards", -1)
struct ChestsRewardsData {
  BACKEND_FIELDS(ChestsRewardsData, BACKEND_CHESTS_REWARDS_DATA)
};

#define BACKEND_CHESTS_REWARD_RESULT_DATA(F)                          \
  F(List<ChestRewardData>, chestsRewards, "chestsRewards", -1)        \
  F(Opt<ChestRewardData>, currentChestReward, "currentChestReward", -1) \
  F(Opt<ChestRewardData>, braveryChest, "braveryChest", -1)           \
  F(std::int32_t, chestIndex, "chestIndex", -1)
// The cached chest cycle. An absent `currentChestReward` means GetAvailableChestsStarSystem offers
// nothing; a present one is handed out as a pointer into this record, not as a copy.
struct ChestsRewardResultData {
  BACKEND_FIELDS(ChestsRewardResultData, BACKEND_CHESTS_REWARD_RESULT_DATA)
};

#define BACKEND_REWARD_CLAIMED(F) F(Text, result, "result", -1)
struct RewardClaimed {
  BACKEND_FIELDS(RewardClaimed, BACKEND_REWARD_CLAIMED)
};

#define BACKEND_CARD_TO_SOFT_COIN_DATA(F) \
  F(Opt<CardData>, card, "card", -1)      \
  F(std::int32_t, goldReward, "goldReward", -1)
// `card` can be absent even when `goldReward` is set, so test it before reading the card.
struct CardToSoftCoinData {
  BACKEND_FIELDS(CardToSoftCoinData, BACKEND_CARD_TO_SOFT_COIN_DATA)
};

#define BACKEND_REWARD_DATA(F)                                      \
  F(List<CardData>, cardRewards, "cardRewards", -1)                 \
  F(Opt<RewardClaimed>, rewardClaimed, "rewardClaimed", -1)         \
  F(std::int32_t, gold, "gold", -1)                                 \
  F(std::int32_t, stars, "stars", -1)                               \
  F(std::int32_t, scrolls, "scrolls", -1)                           \
  F(std::int32_t, eventTickets, "eventTickets", -1)                 \
  F(std::int32_t, gems, "gems", -1)                                 \
  F(Opt<UserData>, user, "user", -1)                                \
  F(List<CardData>, userCards, "userCards", -1)                     \
  F(Opt<ChestData>, chest, "chest", -1)                             \
  F(List<CardToSoftCoinData>, cardsToSoftCoin, "cardsToSoftCoin", -1) \
  F(Opt<UserActionsData>, userActions, "userActions", -1)
// `userCards` replaces the whole cached collection through SetCardsData, so it has to be the full
// list; the cards in `cardRewards` are a separate field. `user`, `chest` and `userActions` are
// each optional, and the opening steps skip or substitute what is absent.
struct RewardData {
  BACKEND_FIELDS(RewardData, BACKEND_REWARD_DATA)
  // An absent id logs "Id card should never be null" and answers false.
  [[nodiscard]] bool IsCardConvertedToSoftCoin(const Text& idCard) const;
};

#define BACKEND_REWARDS_DATA(F)                               \
  F(List<RewardData>, rewardsClaimed, "rewardsClaimed", -1)   \
  F(Opt<UserData>, user, "user", -1)                          \
  F(Opt<UserActionsData>, userActions, "userActions", -1)
// A user and user actions can appear both here and inside each entry of `rewardsClaimed`, so code
// that installs them has to choose which level it reads.
struct RewardsData {
  BACKEND_FIELDS(RewardsData, BACKEND_REWARDS_DATA)
};

#define BACKEND_CURRENCIES_REWARD_DATA(F) \
  F(Text, type, "type", -1)               \
  F(std::int32_t, amount, "amount", -1)
// `amount` is a number here, unlike the Text `amount` of ChestData and ChestRewardData.
struct CurrenciesRewardData {
  BACKEND_FIELDS(CurrenciesRewardData, BACKEND_CURRENCIES_REWARD_DATA)
};

#define BACKEND_FORM_TO_USER_DATA(F)                   \
  F(Opt<ChestData>, chest, "chest", -1)                \
  F(Opt<UserSettingsData>, settings, "settings", -1)   \
  F(Opt<UserActionsData>, userActions, "userActions", -1)
// Answer to FormChestToUser, with each part optional: without `chest` the cached chest list
// becomes empty, and without `userActions` the earlier actions stay.
struct FormToUserData {
  BACKEND_FIELDS(FormToUserData, BACKEND_FORM_TO_USER_DATA)
};

}  // namespace backend
