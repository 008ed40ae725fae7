/*
 * Defines plain data records for shop offers, purchases, special events and summons. Every struct
 * gets its fields from the list macro above it, which BACKEND_FIELDS expands; an entry gives type,
 * member name, key string and a number, -1 in all of these lists. Records nest: offers hold items,
 * an event holds reward configs with their rewards and curves, and a purchase or summon answer
 * bundles the user and the user's cards with the outcome. A nested type has to be declared above
 * the struct that uses it.
 */
#pragma once

#include <cstdint>

#include "client/backend/CardRecords.h"
#include "client/backend/ChestRecords.h"
#include "client/backend/UserRecords.h"
#include "client/backend/Wire.h"

namespace backend {

// The member name and the key are written separately, so renaming a member alone leaves its key as
// it was. Each line but the last needs its backslash, and a line comment inside the list would
// swallow the lines after it, because lines are joined before comments are removed.
#define BACKEND_ITEM_PURCHASE_DATA(F)                \
  F(Text, _id, "_id", -1)                            \
  F(Text, title, "title", -1)                        \
  F(Text, code, "code", -1)                          \
  F(Text, description, "description", -1)           \
  F(Text, type, "type", -1)                          \
  F(Text, referencesId, "referencesId", -1)          \
  F(std::int32_t, value, "value", -1)                \
  F(std::int32_t, amount, "amount", -1)              \
  F(Text, createdAt, "createdAt", -1)                \
  F(Text, updatedAt, "updatedAt", -1)                \
  F(Opt<CardsRewards>, cardReward, "cardReward", -1)
struct ItemPurchaseData {
  BACKEND_FIELDS(ItemPurchaseData, BACKEND_ITEM_PURCHASE_DATA)
};

// costUSD can be absent, whereas the soft and hard coin costs are plain floats with no such state.
// purchased and hasDiscount have three states, absent, false and true, so presence and value are
// separate questions. cooldown, duration and valueMultiplier are Text and need parsing before any
// arithmetic, unlike discountUntil, which is a DateTime.
#define BACKEND_IN_APP_PURCHASE_DATA(F)                      \
  F(Text, title, "title", -1)                                \
  F(Text, description, "description", -1)                   \
  F(Text, type, "type", -1)                                  \
  F(Text, code, "code", -1)                                  \
  F(Opt<float>, costUSD, "costUSD", -1)                      \
  F(float, costSoftCoin, "costSoftCoin", -1)                 \
  F(float, costHardCoin, "costHardCoin", -1)                 \
  F(List<std::string>, itemIds, "itemIds", -1)               \
  F(List<ItemPurchaseData>, items, "items", -1)              \
  F(Text, nextOffer, "nextOffer", -1)                        \
  F(Text, segregationType, "segregationType", -1)            \
  F(Text, segregationValue, "segregationValue", -1)          \
  F(Text, _id, "_id", -1)                                    \
  F(Text, createdAt, "createdAt", -1)                        \
  F(Text, updatedAt, "updatedAt", -1)                        \
  F(Opt<bool>, purchased, "purchased", -1)                   \
  F(Opt<bool>, hasDiscount, "hasDiscount", -1)               \
  F(Opt<std::int32_t>, discountAmount, "discountAmount", -1) \
  F(Opt<DateTime>, discountUntil, "discountUntil", -1)       \
  F(Text, cooldown, "cooldown", -1)                          \
  F(Text, duration, "duration", -1)                          \
  F(Text, valueMultiplier, "valueMultiplier", -1)            \
  F(Text, storeId, "storeId", -1)                            \
  F(Opt<std::int32_t>, limitPurchases, "limitPurchases", -1) \
  F(Text, localizationKey, "localizationKey", -1)
struct InAppPurchaseData {
  BACKEND_FIELDS(InAppPurchaseData, BACKEND_IN_APP_PURCHASE_DATA)
};

#define BACKEND_IN_APP_PURCHASES_DATA(F) F(List<InAppPurchaseData>, inAppPurchases, "inAppPurchases", -1)
struct InAppPurchasesData {
  BACKEND_FIELDS(InAppPurchasesData, BACKEND_IN_APP_PURCHASES_DATA)
};

// The key is the singular inAppPurchase and the value optional, so this record and the list
// wrapper above cannot stand in for each other.
#define BACKEND_IN_APP_PURCHASE_GET_BY_ID_DATA(F) F(Opt<InAppPurchaseData>, inAppPurchase, "inAppPurchase", -1)
struct InAppPurchaseGetByIdData {
  BACKEND_FIELDS(InAppPurchaseGetByIdData, BACKEND_IN_APP_PURCHASE_GET_BY_ID_DATA)
};

// items is a list of strings here, but of ItemPurchaseData records in InAppPurchaseData and
// PurchaseConfirmationData. testingPurchase is a Text and not a bool: a text "false" is still
// present, so test its content, not its presence.
#define BACKEND_PURCHASE_DATA(F)                    \
  F(Text, _id, "_id", -1)                           \
  F(Text, userId, "userId", -1)                     \
  F(Text, playerId, "playerId", -1)                 \
  F(Text, transactionId, "transactionId", -1)       \
  F(Text, status, "status", -1)                     \
  F(Text, inAppPurchaseId, "inAppPurchaseId", -1)   \
  F(List<std::string>, items, "items", -1)          \
  F(Text, store, "store", -1)                       \
  F(Text, receipt, "receipt", -1)                   \
  F(Text, createdAt, "createdAt", -1)               \
  F(Text, updatedAt, "updatedAt", -1)               \
  F(Text, testingPurchase, "testingPurchase", -1)
struct PurchaseData {
  BACKEND_FIELDS(PurchaseData, BACKEND_PURCHASE_DATA)
};

// Each single record is optional and needs its own test. This matters for userActions:
// SettingsDataManager::SetUserActions raises UserActionsUpdated even for an absent record, so pass
// it on only when present.
#define BACKEND_PURCHASE_CONFIRMATION_DATA(F)                  \
  F(Opt<UserData>, user, "user", -1)                           \
  F(Opt<PurchaseData>, purchase, "purchase", -1)               \
  F(Opt<InAppPurchaseData>, inAppPurchase, "inAppPurchase", -1) \
  F(List<ItemPurchaseData>, items, "items", -1)                \
  F(List<ChestData>, chests, "chests", -1)                     \
  F(List<CardData>, userCards, "userCards", -1)                \
  F(Opt<UserActionsData>, userActions, "userActions", -1)
struct PurchaseConfirmationData {
  BACKEND_FIELDS(PurchaseConfirmationData, BACKEND_PURCHASE_CONFIRMATION_DATA)
};

#define BACKEND_EVENT_REWARD(F)                                  \
  F(Text, _id, "_id", -1)                                        \
  F(Text, code, "code", -1)                                      \
  F(Text, type, "type", -1)                                      \
  F(std::int32_t, softCoin, "softCoin", -1)                      \
  F(std::int32_t, eventTicket, "eventTicket", -1)                \
  F(std::int32_t, summonScroll, "summonScroll", -1)              \
  F(std::int32_t, hardCoin, "hardCoin", -1)                      \
  F(Text, chestRewardsId, "chestRewardsId", -1)                  \
  F(Opt<CardsRewards>, cardReward, "cardReward", -1)             \
  F(std::int32_t, amount, "amount", -1)                          \
  F(List<std::string>, cardChoiceOption, "cardChoiceOption", -1) \
  F(Text, chestType, "chestType", -1)                            \
  F(Text, chestSubType, "chestSubType", -1)
struct EventReward {
  BACKEND_FIELDS(EventReward, BACKEND_EVENT_REWARD)
};

// The reward is named by a Text, not nested, so a curve entry carries no reward values itself and
// the reference may be missing.
#define BACKEND_EVENT_REWARD_CURVE(F)                      \
  F(Text, eventRewardReference, "eventRewardReference", -1) \
  F(std::int32_t, progress, "progress", -1)
struct EventRewardCurve {
  BACKEND_FIELDS(EventRewardCurve, BACKEND_EVENT_REWARD_CURVE)
};

// The rewards and the curve are two separate lists and may differ in length. stages and
// selectedStages are likewise independent: the record does not enforce that a selected stage is
// also among stages.
#define BACKEND_EVENT_REWARD_CONFIG(F)                                         \
  F(Text, _id, "_id", -1)                                                      \
  F(std::int32_t, coinRate, "coinRate", -1)                                    \
  F(std::int32_t, threshold, "threshold", -1)                                  \
  F(std::int32_t, ticketsRequired, "ticketsRequired", -1)                      \
  F(std::int32_t, summonScrollsButtonMaxAmount, "summonScrollsButtonMaxAmount", -1) \
  F(std::int32_t, summonScrollsCost, "summonScrollsCost", -1)                  \
  F(std::int32_t, softCoinLose, "softCoinLose", -1)                            \
  F(std::int32_t, softCoinWin, "softCoinWin", -1)                              \
  F(std::int32_t, cardLevelCap, "cardLevelCap", -1)                            \
  F(std::int32_t, creepLevel, "creepLevel", -1)                                \
  F(std::int32_t, boosterLevelCap, "boosterLevelCap", -1)                      \
  F(std::int32_t, botDifficulty, "botDifficulty", -1)                          \
  F(Text, arenaUnlocked, "arenaUnlocked", -1)                                  \
  F(Text, stagesPickMode, "stagesPickMode", -1)                                \
  F(List<std::string>, stages, "stages", -1)                                   \
  F(List<std::string>, selectedStages, "selectedStages", -1)                   \
  F(List<std::string>, mainEventReward, "mainEventReward", -1)                 \
  F(List<EventRewardCurve>, rewardCurve, "rewardCurve", -1)                    \
  F(List<EventReward>, eventRewardData, "eventRewardData", -1)
struct EventRewardConfig {
  BACKEND_FIELDS(EventRewardConfig, BACKEND_EVENT_REWARD_CONFIG)
};

// active is stored beside the two dates and not derived from them, so the record can say true
// outside the period. rewardsConfig may be empty, so check it before taking an element.
#define BACKEND_SPECIAL_EVENT_DATA(F)                                \
  F(Text, _id, "_id", -1)                                            \
  F(Text, name, "name", -1)                                          \
  F(Text, type, "type", -1)                                          \
  F(DateTime, startDate, "startDate", -1)                            \
  F(DateTime, endDate, "endDate", -1)                                \
  F(bool, active, "active", -1)                                      \
  F(List<std::string>, stagesAlreadyPicked, "stagesAlreadyPicked", -1) \
  F(List<EventRewardConfig>, rewardsConfig, "rewardsConfig", -1)
struct SpecialEventData {
  BACKEND_FIELDS(SpecialEventData, BACKEND_SPECIAL_EVENT_DATA)
};

// lastParticipation is optional, so an entry without any participation date can be told from one
// that has a date.
#define BACKEND_USER_EVENT_PROGRESS(F)                         \
  F(Text, _id, "_id", -1)                                      \
  F(Text, userId, "userId", -1)                                \
  F(Text, eventId, "eventId", -1)                              \
  F(std::int32_t, progress, "progress", -1)                    \
  F(std::int32_t, extraCounter, "extraCounter", -1)            \
  F(Opt<DateTime>, lastParticipation, "lastParticipation", -1) \
  F(Text, status, "status", -1)
struct UserEventProgress {
  BACKEND_FIELDS(UserEventProgress, BACKEND_USER_EVENT_PROGRESS)
};

#define BACKEND_EVENTS_UI_DATA(F)                         \
  F(List<SpecialEventData>, events, "events", -1)         \
  F(List<UserEventProgress>, userProgress, "userProgress", -1)
struct EventsUiData {
  // Callers of GetUserProgress must check for null, and use the entry only while this record and
  // its userProgress list stay unchanged. With two entries for one event, holding progress 3 and
  // 7, the first one's 3 is what they see.
  BACKEND_FIELDS(EventsUiData, BACKEND_EVENTS_UI_DATA)
  // The first progress entry of the event, or none.
  [[nodiscard]] const UserEventProgress* GetUserProgress(const std::string& eventId) const;
};

// chest is a list in spite of its singular key, so one summon can hold several chests.
#define BACKEND_PLAY_SUMMON_REWARDS_DATA(F)                         \
  F(List<ChestData>, chest, "chest", -1)                            \
  F(List<CardData>, cards, "cards", -1)                             \
  F(List<CurrenciesRewardData>, currencies, "currencies", -1)       \
  F(List<CardToSoftCoinData>, cardsToSoftCoin, "cardsToSoftCoin", -1)
struct PlaySummonRewardsData {
  BACKEND_FIELDS(PlaySummonRewardsData, BACKEND_PLAY_SUMMON_REWARDS_DATA)
};

// userCards and the cards inside rewards are distinct lists of the same type. rewards is optional
// and must be tested before its lists are read; userProgress is a single optional entry here, not
// a list as in EventsUiData.
#define BACKEND_PLAY_SUMMON_DATA(F)                          \
  F(Opt<UserData>, user, "user", -1)                         \
  F(List<CardData>, userCards, "userCards", -1)              \
  F(Opt<PlaySummonRewardsData>, rewards, "rewards", -1)      \
  F(Opt<UserEventProgress>, userProgress, "userProgress", -1)
struct PlaySummonData {
  BACKEND_FIELDS(PlaySummonData, BACKEND_PLAY_SUMMON_DATA)
};

}  // namespace backend
