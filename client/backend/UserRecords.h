/*
 * Declares the account, settings, action and mission records of the backend as field lists. Each
 * list macro takes another macro F and gives it a field's C++ type, its member name, its quoted
 * name and a fourth argument; BACKEND_FIELDS then applies the list inside the struct, so a field
 * is added in the list and not in the struct body. Records contain one another, so each one stands
 * above those that hold it: UserLeaderboardRewardsData before UserData, and UserData before the
 * answers that carry a user. The few methods are small questions derived from the fields.
 */
#pragma once

#include <cstdint>

#include "client/backend/CardRecords.h"
#include "client/backend/Wire.h"

namespace backend {

// A List can be absent as well as empty, so code tests it before looking inside.
#define BACKEND_USER_LEADERBOARD_REWARDS_DATA(F)                \
  F(List<std::string>, inAppPurchaseId, "inAppPurchaseId", -1) \
  F(std::int32_t, medals, "medals", -1)                         \
  F(std::int32_t, position, "position", -1)                     \
  F(bool, given, "given", -1)                                   \
  F(Text, icon, "icon", -1)
// An absent id list and an empty one both mean that there is nothing to claim; `given` plays no
// part in that answer.
struct UserLeaderboardRewardsData {
  BACKEND_FIELDS(UserLeaderboardRewardsData, BACKEND_USER_LEADERBOARD_REWARDS_DATA)
  [[nodiscard]] bool GetHasRewardsToClaim() const { return inAppPurchaseId && !inAppPurchaseId->empty(); }
};

// The account record; `token` is the session token and is never logged or shown.
#define BACKEND_USER_DATA(F)                                           \
  F(Text, appleId, "appleId", -1)                                      \
  F(Text, googleId, "googleId", -1)                                    \
  F(Text, type, "type", -1)                                            \
  F(std::int32_t, trophies, "trophies", -1)                            \
  F(std::int32_t, gold, "gold", -1)                                    \
  F(std::int32_t, gems, "gems", -1)                                    \
  F(std::int32_t, winGames, "winGames", -1)                            \
  F(std::int32_t, lostGames, "lostGames", -1)                          \
  F(std::int32_t, currentArenaWins, "currentArenaWins", -1)            \
  F(std::int32_t, currentArenaLost, "currentArenaLost", -1)            \
  F(std::int32_t, winRate, "winRate", -1)                              \
  F(Text, _id, "_id", -1)                                              \
  F(DateTime, createdAt, "createdAt", -1)                              \
  F(DateTime, firstLogin, "firstLogin", -1)                            \
  F(DateTime, lastLogin, "lastLogin", -1)                              \
  F(Text, token, "token", -1)                                          \
  F(Text, currentArena, "currentArena", -1)                            \
  F(std::int32_t, stars, "stars", -1)                                  \
  F(DateTime, nextChestWaiting, "nextChestWaiting", -1)                \
  F(DateTime, braveryOpenTime, "braveryOpenTime", -1)                  \
  F(std::int32_t, matchesToBraveryChest, "matchesToBraveryChest", -1)  \
  F(std::int32_t, playerXP, "playerXP", -1)                            \
  F(std::int32_t, boosterLevel, "boosterLevel", -1)                    \
  F(std::int32_t, playerLevel, "playerLevel", -1)                      \
  F(std::int32_t, medals, "medals", -1)                                \
  F(Text, region, "region", -1)                                        \
  F(std::int32_t, dailyTokens, "dailyTokens", -1)                      \
  F(std::int32_t, weeklyTokens, "weeklyTokens", -1)                    \
  F(std::int32_t, summonScrolls, "summonScrolls", -1)                  \
  F(std::int32_t, eventTickets, "eventTickets", -1)                    \
  F(std::int32_t, totalChestOpened, "totalChestOpened", -1)            \
  F(std::int32_t, totalCreepsKilled, "totalCreepsKilled", -1)          \
  F(Opt<UserLeaderboardRewardsData>, leaderboardRewards, "leaderboardRewards", -1)
// `trophies` drives much of the trophy road: GetCurrentArenaId compares it with `capTrophies` and
// uses `currentArena` only below that cap, and the road look-ups compare it with each step's
// requirement. Code that installs a user from an answer passes `token` to SetUserData beside the
// record.
struct UserData {
  BACKEND_FIELDS(UserData, BACKEND_USER_DATA)
  [[nodiscard]] std::int32_t totalGames() const { return winGames + lostGames; }
  // Counts games in the current arena only, from a pair of counters separate from `winGames` and
  // `lostGames`: 3 wins and 2 losses give 5, whatever totalGames() says.
  [[nodiscard]] std::int32_t currentArenaTotalGames() const { return currentArenaWins + currentArenaLost; }
  [[nodiscard]] float currentArenaWinRate() const;
  // True when the bravery chest's time is not after `now`.
  [[nodiscard]] bool GetBraveryIsInTimeToOpen(const DateTime& now = DateTime::UtcNow()) const {
    // The exact opening moment counts as open. The default `now` is evaluated anew at each call,
    // so code that needs several answers for one instant should pass its own UTC time.
    return !braveryOpenTime.IsAfter(now);
  }
  // Tells only that the rewards record is present. A record with an empty id list gives true here
  // but false from its GetHasRewardsToClaim, so ask both before offering a claim.
  [[nodiscard]] bool GetHasLeaderboardPrize() const { return leaderboardRewards.has_value(); }
};

// `createdAt` and `updatedAt` are plain text here, while UserData has its `createdAt` as a
// DateTime, so the two cannot be compared directly.
#define BACKEND_USER_SETTINGS_DATA(F)                                                \
  F(Text, _id, "_id", -1)                                                            \
  F(Text, userId, "userId", -1)                                                      \
  F(Text, userName, "userName", -1)                                                  \
  F(Text, createdAt, "createdAt", -1)                                                \
  F(Text, updatedAt, "updatedAt", -1)                                                \
  F(bool, firstRun, "firstRun", -1)                                                  \
  F(bool, acceptedTerms, "acceptedTerms", -1)                                        \
  F(bool, feedbackFormCompleted, "feedbackFormCompleted", -1)                        \
  F(std::int32_t, tutorialDeckCompleted, "tutorialDeckCompleted", -1)                \
  F(std::int32_t, tutorialStageCompleted, "tutorialStageCompleted", -1)              \
  F(bool, tutorialOpenChestCompleted, "tutorialOpenChestCompleted", -1)              \
  F(DateTime, lastDailyReload, "lastDailyReload", -1)                                \
  F(Text, lastSpecialOfferLoaded1, "lastSpecialOfferLoaded1", -1)                    \
  F(Text, lastSpecialOfferLoaded2, "lastSpecialOfferLoaded2", -1)                    \
  F(DateTime, lastSpecialOfferTimestamp1, "lastSpecialOfferTimestamp1", -1)          \
  F(DateTime, lastSpecialOfferTimestamp2, "lastSpecialOfferTimestamp2", -1)          \
  F(bool, alreadyPurchased, "alreadyPurchased", -1)                                  \
  F(Opt<DateTime>, lastStarterPackShownTimestamp, "lastStarterPackShownTimestamp", -1) \
  F(bool, changeName, "changeName", -1)                                              \
  F(Opt<std::int32_t>, changeNameCount, "changeNameCount", -1)                       \
  F(Opt<DateTime>, lastArenaPackShownTimestamp, "lastArenaPackShownTimestamp", -1)
// The Opt fields can tell a missing value from a real one, such as no name-change count from a
// count of 0. The plain bool and integer fields cannot: a missing value there looks like whatever
// the field starts with.
struct UserSettingsData {
  BACKEND_FIELDS(UserSettingsData, BACKEND_USER_SETTINGS_DATA)
};

// `freeChangesName` is 2 when the answer leaves it out.
#define BACKEND_ADMIN_SETTINGS_DATA(F)                                       \
  F(std::int32_t, maxLevelOfCards, "maxLevelOfCards", -1)                    \
  F(Text, coliseumId, "coliseumId", -1)                                      \
  F(std::int32_t, capTrophies, "capTrophies", -1)                            \
  F(DateTime, startLeaderboards, "startLeaderboards", -1)                    \
  F(DateTime, endLeaderboards, "endLeaderboards", -1)                        \
  F(Text, resetLeaderboards, "resetLeaderboards", -1)                        \
  F(std::int32_t, LegendaryToGold, "LegendaryToGold", -1)                    \
  F(std::int32_t, commonToGold, "commonToGold", -1)                          \
  F(std::int32_t, epicToGold, "epicToGold", -1)                              \
  F(std::int32_t, rareToGold, "rareToGold", -1)                              \
  F(Opt<DateTime>, endDailyDealTimestamp, "endDailyDealTimestamp", -1)       \
  F(List<std::string>, arenasToUnlockDailySlots, "arenasToUnlockDailySlots", -1) \
  F(Text, version, "version", -1)                                            \
  F(std::int32_t, changeNameCost, "changeNameCost", -1)                      \
  F(std::int32_t, freeChangesName, "freeChangesName", -1)
// GetCurrentArenaId needs `capTrophies` and `coliseumId` together: with a cap of 5000, a player at
// 4999 stays in `currentArena` and one at 5000 moves to `coliseumId`. An absent `coliseumId` gives
// an empty arena id at the cap.
struct AdminSettingsData {
  // The constructor body runs after the members are initialised, so the 2 replaces the starting
  // value from the field list. A field list entry has no place for such a default, which is why it
  // is set here.
  AdminSettingsData() { freeChangesName = 2; }
  BACKEND_FIELDS(AdminSettingsData, BACKEND_ADMIN_SETTINGS_DATA)
  // Gold per surplus copy; any rarity outside RARE, EPIC and LEGENDARY gets the common value.
  [[nodiscard]] std::int32_t GetRarityToGoldValuePerCopy(MetagameCard::CardRarity rarity) const;
};

#define BACKEND_ADMIN_SETTINGS_ARRAY_DATA(F) F(List<AdminSettingsData>, adminSettings, "adminSettings", -1)
// The settings are held as a list that may be absent or empty, so check for both before taking an
// element. Each element built by the default constructor starts with its own `freeChangesName` of
// 2.
struct AdminSettingsArrayData {
  BACKEND_FIELDS(AdminSettingsArrayData, BACKEND_ADMIN_SETTINGS_ARRAY_DATA)
};

#define BACKEND_USER_ACTION_MISSIONS_DATA(F) \
  F(Text, missionId, "missionId", -1)        \
  F(std::int32_t, amount, "amount", -1)      \
  F(Text, duration, "duration", -1)          \
  F(Text, status, "status", -1)              \
  F(std::int32_t, maxAmount, "maxAmount", -1) \
  F(Text, type, "type", -1)                  \
  F(Text, _id, "_id", -1)
// One entry of `currentMissions` in UserActionsData. `duration`, `status` and `type` are text and
// not enums, so a value this code does not know is kept as it is, and comparisons depend on the
// exact spelling.
struct UserActionMissionsData {
  BACKEND_FIELDS(UserActionMissionsData, BACKEND_USER_ACTION_MISSIONS_DATA)
};

// The claimed lists hold ids as strings. For the trophy road these are compared with the id of
// each step's first reward, so that id is what marks a step as claimed.
#define BACKEND_USER_ACTIONS_DATA(F)                                                      \
  F(List<std::string>, trophyRoadRewardsClaimed, "trophyRoadRewardsClaimed", -1)          \
  F(List<std::string>, playerXpRewardsClaimed, "playerXpRewardsClaimed", -1)              \
  F(List<std::string>, missionRoadRewardsClaimedDaily, "missionRoadRewardsClaimedDaily", -1) \
  F(List<std::string>, missionRoadRewardsClaimedWeekly, "missionRoadRewardsClaimedWeekly", -1) \
  F(List<UserActionMissionsData>, currentMissions, "currentMissions", -1)                 \
  F(List<std::string>, limitInAppPurchased, "limitInAppPurchased", -1)
// For `trophyRoadRewardsClaimed`, absent and empty mean different things to
// GetTrophyRoadAvailableRewards: an absent list offers no reward at all, an empty one offers each
// reached reward. Code that resets the list should therefore empty it and not remove it.
struct UserActionsData {
  BACKEND_FIELDS(UserActionsData, BACKEND_USER_ACTIONS_DATA)
};

#define BACKEND_TROPHIES_CHANGE_DATA(F) F(std::int32_t, amount, "amount", -1)
// The amount is signed, so the type can hold a decrease as well as an increase.
struct TrophiesChangeData {
  BACKEND_FIELDS(TrophiesChangeData, BACKEND_TROPHIES_CHANGE_DATA)
};

#define BACKEND_LOGIN_FAILED_DATA(F) F(Text, msg, "msg", -1)
// The message is a Text and may be absent, so give a fallback when showing it.
struct LoginFailedData {
  BACKEND_FIELDS(LoginFailedData, BACKEND_LOGIN_FAILED_DATA)
};

#define BACKEND_REFRESH_TOKEN_DATA(F) \
  F(Opt<UserData>, user, "user", -1)  \
  F(Opt<UserSettingsData>, settings, "settings", -1)
// Has no token field of its own: a token can arrive only inside `user`, and an answer without a
// user brings none. The two parts are optional independently of each other.
struct RefreshTokenData {
  BACKEND_FIELDS(RefreshTokenData, BACKEND_REFRESH_TOKEN_DATA)
};

#define BACKEND_USER_COMPARE_BY_PLAYER_ID_DATA(F) \
  F(Opt<UserData>, user1, "user1", -1)            \
  F(Opt<UserData>, user2, "user2", -1)
// Either side may be missing on its own, so check both users before comparing them.
struct UserCompareByPlayerIdData {
  BACKEND_FIELDS(UserCompareByPlayerIdData, BACKEND_USER_COMPARE_BY_PLAYER_ID_DATA)
};

#define BACKEND_USER_SETTINGS_CONTAINER(F)             \
  F(Opt<UserSettingsData>, settings, "settings", -1)   \
  F(Opt<UserData>, userData, "userData", -1)           \
  F(Opt<UserActionsData>, userActions, "userActions", -1)
// Each of the three parts can be absent without the others, so install only those present. The
// user's quoted name is "userData" here but "user" in RefreshTokenData, so the two field lists are
// not interchangeable.
struct UserSettingsContainer {
  BACKEND_FIELDS(UserSettingsContainer, BACKEND_USER_SETTINGS_CONTAINER)
};

#define BACKEND_USER_PRIVACY_FRAMEWORK_DATA(F)           \
  F(bool, deletionInProgress, "deletionInProgress", -1) \
  F(std::int64_t, scheduleTime, "scheduleTime", -1)
// `scheduleTime` is a bare 64-bit integer, not a DateTime, and it is not an Opt, so its value
// alone does not show whether a time was given; read `deletionInProgress` for the state.
struct UserPrivacyFrameworkData {
  BACKEND_FIELDS(UserPrivacyFrameworkData, BACKEND_USER_PRIVACY_FRAMEWORK_DATA)
};

// The member `cardData` goes by the quoted name "card". The two names are independent, so renaming
// the member must leave the string as it is.
#define BACKEND_LEVEL_UP_DATA(F)             \
  F(Opt<UserData>, user, "user", -1)         \
  F(Opt<CardData>, cardData, "card", -1)     \
  F(Text, token, "token", -1)
// Carries a `token` beside the user, who has a `token` field too; the user and the card are each
// optional, so check each before use.
struct LevelUpData {
  BACKEND_FIELDS(LevelUpData, BACKEND_LEVEL_UP_DATA)
};

}  // namespace backend
