/*
 * Declares the match records exchanged with the backend, each as a field list that its struct
 * passes to BACKEND_FIELDS. A list entry gives the type, the C++ member and the name used on the
 * wire, so adding a field means adding one entry. EndMatchData goes out when a match ends,
 * MatchResultData comes back for both the start and the end of a match, and PreBattleData carries
 * the pre-battle answer. Records nested by value must be declared before the record that holds
 * them, which sets the order here.
 */
#pragma once

#include <cstdint>

#include "client/backend/CardRecords.h"
#include "client/backend/ChestRecords.h"
#include "client/backend/ShopRecords.h"
#include "client/backend/UserRecords.h"
#include "client/backend/Wire.h"

namespace backend {

// The mission counters are unsigned: taking one below 0 would wrap to a huge count instead of
// going negative.
#define BACKEND_END_MATCH_MISSIONS_TOWERS_DATA(F) \
  F(std::uint32_t, buildCount, "buildCount", -1)  \
  F(std::uint32_t, upgradeCount, "upgradeCount", -1) \
  F(std::uint32_t, skillCount, "skillCount", -1)
struct EndMatchMissionsTowersData {
  BACKEND_FIELDS(EndMatchMissionsTowersData, BACKEND_END_MATCH_MISSIONS_TOWERS_DATA)
};

// Damage, casts and spawned units are totals over spells together; the list has no entry per spell
// or card.
#define BACKEND_END_MATCH_MISSIONS_SPELLS_DATA(F)  \
  F(std::uint32_t, damageDealt, "damageDealt", -1) \
  F(std::uint32_t, castCount, "castCount", -1)     \
  F(std::uint32_t, unitSpawnedCount, "unitSpawnedCount", -1)
struct EndMatchMissionsSpellsData {
  BACKEND_FIELDS(EndMatchMissionsSpellsData, BACKEND_END_MATCH_MISSIONS_SPELLS_DATA)
};

// This damageDealt is separate from the one in the spells record: both use the same wire name but
// sit under different parents, "hero" and "spells".
#define BACKEND_END_MATCH_MISSIONS_HERO_DATA(F) F(std::uint32_t, damageDealt, "damageDealt", -1)
struct EndMatchMissionsHeroData {
  BACKEND_FIELDS(EndMatchMissionsHeroData, BACKEND_END_MATCH_MISSIONS_HERO_DATA)
};

// The one mission record its parent holds through Opt, so a report can go out without any creep
// figures.
#define BACKEND_END_MATCH_MISSIONS_CREEPS_DATA(F) F(std::uint32_t, deathCount, "deathCount", -1)
struct EndMatchMissionsCreepsData {
  BACKEND_FIELDS(EndMatchMissionsCreepsData, BACKEND_END_MATCH_MISSIONS_CREEPS_DATA)
};

// `towers`, `spells` and `hero` are always written; only `creeps` may be null.
#define BACKEND_END_MATCH_MISSIONS_DATA(F)                  \
  F(EndMatchMissionsTowersData, towers, "towers", -1)       \
  F(EndMatchMissionsSpellsData, spells, "spells", -1)       \
  F(EndMatchMissionsHeroData, hero, "hero", -1)             \
  F(Opt<EndMatchMissionsCreepsData>, creeps, "creeps", -1)
// Groups the mission counters by source. The first three are held by value, so a report with no
// tower activity still carries a towers record, and whoever fills it must set those counters
// rather than leave the part out.
struct EndMatchMissionsData {
  BACKEND_FIELDS(EndMatchMissionsData, BACKEND_END_MATCH_MISSIONS_DATA)
};

// The end-of-match report. `isTutorial` goes out under "tutorialStars".
#define BACKEND_END_MATCH_DATA(F)                       \
  F(Text, userId, "userId", -1)                         \
  F(Text, userDeck, "userDeck", -1)                     \
  F(Text, arena, "arena", -1)                           \
  F(Text, idPhoton, "idPhoton", -1)                     \
  F(Text, win, "win", -1)                               \
  F(bool, survivor, "survivor", -1)                     \
  F(bool, unbreakable, "unbreakable", -1)               \
  F(bool, conqueror, "conqueror", -1)                   \
  F(bool, blitz, "blitz", -1)                           \
  F(bool, slayer, "slayer", -1)                         \
  F(bool, challenger, "challenger", -1)                 \
  F(bool, isTutorial, "tutorialStars", -1)              \
  F(Text, reason, "reason", -1)                         \
  F(EndMatchMissionsData, missions, "missions", -1)
// Built by the caller and passed to MatchDataManager::EndMatch, which sends it and also uses
// idPhoton as the reference id of the currency report; a missing id gives an empty reference
// there. The star conditions travel as separate flags, and the number of stars comes back in the
// answer.
struct EndMatchData {
  BACKEND_FIELDS(EndMatchData, BACKEND_END_MATCH_DATA)
};

// The first six flags have the same names as in EndMatchData. Here `tutorial` and `tutorialStars`
// are two separate fields, so the report's isTutorial, sent as "tutorialStars", shares its wire
// name with the second, not the first.
#define BACKEND_STARS_DATA(F)                 \
  F(bool, survivor, "survivor", -1)           \
  F(bool, unbreakable, "unbreakable", -1)     \
  F(bool, conqueror, "conqueror", -1)         \
  F(bool, blitz, "blitz", -1)                 \
  F(bool, slayer, "slayer", -1)               \
  F(bool, challenger, "challenger", -1)       \
  F(bool, tutorial, "tutorial", -1)           \
  F(bool, tutorialStars, "tutorialStars", -1)
// The backend's answer on which stars were earned. EndMatch caches it only when the same answer
// also holds a match, so a cached copy can belong to an earlier match.
struct StarsData {
  BACKEND_FIELDS(StarsData, BACKEND_STARS_DATA)
};

// The backend's match record; written whole (39 members) as the match-start report.
#define BACKEND_MATCH_DATA(F)                               \
  F(Text, _id, "_id", -1)                                   \
  F(Text, id, "id", -1)                                     \
  F(List<std::string>, userIds, "userIds", -1)              \
  F(Text, userId, "userId", -1)                             \
  F(List<std::string>, usersDecks, "usersDecks", -1)        \
  F(Text, userDeck, "userDeck", -1)                         \
  F(Text, userIdWin, "userIdWin", -1)                       \
  F(Text, matchType, "matchType", -1)                       \
  F(Text, matchTypeDetail, "matchTypeDetail", -1)           \
  F(Text, eventId, "eventId", -1)                           \
  F(DateTime, startMatch, "startMatch", -1)                 \
  F(DateTime, endMatch, "endMatch", -1)                     \
  F(Text, arena, "arena", -1)                               \
  F(Text, amount, "amount", -1)                             \
  F(Text, userWinDeck, "userWinDeck", -1)                   \
  F(Text, userLostDeck, "userLostDeck", -1)                 \
  F(List<ChestData>, rewardsWin, "rewardsWin", -1)          \
  F(List<ChestData>, rewardsLost, "rewardsLost", -1)        \
  F(Text, createdAt, "createdAt", -1)                       \
  F(Text, updatedAt, "updatedAt", -1)                       \
  F(Text, status, "status", -1)                             \
  F(Text, idPhoton, "idPhoton", -1)                         \
  F(Text, isBot, "isBot", -1)                               \
  F(std::int32_t, trophiesBot, "trophiesBot", -1)           \
  F(Text, win, "win", -1)                                   \
  F(bool, survivor, "survivor", -1)                         \
  F(bool, unbreakable, "unbreakable", -1)                   \
  F(bool, conqueror, "conqueror", -1)                       \
  F(bool, blitz, "blitz", -1)                               \
  F(bool, slayer, "slayer", -1)                             \
  F(bool, challenger, "challenger", -1)                     \
  F(std::int32_t, stars, "stars", -1)                       \
  F(std::int32_t, trophies, "trophies", -1)                 \
  F(std::int32_t, gold, "gold", -1)                         \
  F(std::int32_t, realStarsEarned, "realStarsEarned", -1)   \
  F(std::int32_t, medalsWins, "medalsWins", -1)             \
  F(std::int32_t, medalsBot, "medalsBot", -1)               \
  F(bool, tutorialStars, "tutorialStars", -1)               \
  F(List<EventReward>, eventRewards, "eventRewards", -1)
// After a match, EndMatch overwrites two fields before caching: `stars` takes the count from the
// enclosing answer, and `realStarsEarned` the part that counts toward the star chest. If the
// answer says 5 and the chest needs 3 more, they become 5 and 3. `userIdWin` decides whether
// `rewardsWin` or `rewardsLost` becomes the player's chests. `isBot` and `win` are text here, not
// bool, so test their content and not just their presence.
struct MatchData {
  BACKEND_FIELDS(MatchData, BACKEND_MATCH_DATA)
};

// Two members differ from their wire names: `userSettings` is read from "settings" and `starsData`
// from "starsResult". Renaming the member is harmless to the exchange; changing the quoted name is
// not.
#define BACKEND_MATCH_RESULT_DATA(F)                          \
  F(Opt<MatchData>, match, "match", -1)                       \
  F(std::int32_t, stars, "stars", -1)                         \
  F(Opt<UserData>, user, "user", -1)                          \
  F(Text, token, "token", -1)                                 \
  F(std::int32_t, trophies, "trophies", -1)                   \
  F(std::int32_t, gold, "gold", -1)                           \
  F(std::int32_t, medalsWins, "medalsWins", -1)               \
  F(Opt<UserSettingsData>, userSettings, "settings", -1)      \
  F(Opt<StarsData>, starsData, "starsResult", -1)             \
  F(Opt<UserActionsData>, userActions, "userActions", -1)
// Shared by the start and end answers, which take the session token from different places:
// StartNewMatch uses the token inside `user`, EndMatch the `token` field beside it. Parts held
// through Opt must be tested before use, as an answer may lack them.
struct MatchResultData {
  BACKEND_FIELDS(MatchResultData, BACKEND_MATCH_RESULT_DATA)
};

// Trophies and medals are optional so that a missing value can be told from a real 0.
#define BACKEND_USERS_DATA(F)                              \
  F(Text, user1, "user1", -1)                              \
  F(Text, user2, "user2", -1)                              \
  F(Opt<std::int32_t>, user1Trophies, "user1Trophies", -1) \
  F(Opt<std::int32_t>, user1Medals, "user1Medals", -1)     \
  F(Opt<std::int32_t>, user2Trophies, "user2Trophies", -1) \
  F(Opt<std::int32_t>, user2Medals, "user2Medals", -1)     \
  F(List<CardData>, user1Cards, "user1Cards", -1)          \
  F(List<CardData>, user2Cards, "user2Cards", -1)
// Both players of a pairing side by side; the numbered prefix ties each id to its own trophies,
// medals and cards.
struct UsersData {
  BACKEND_FIELDS(UsersData, BACKEND_USERS_DATA)
};

#define BACKEND_PRE_BATTLE_DATA(F)             \
  F(Text, userId, "userId", -1)                \
  F(Opt<UsersData>, usersData, "usersData", -1) \
  F(Opt<UserData>, userData, "userData", -1)
// `userData` is the player's own record, installed as the current user by PostPreBattleByUserID,
// while `usersData` describes the pairing and is only cached. Either may be absent, and the rest
// of the answer is still kept.
struct PreBattleData {
  BACKEND_FIELDS(PreBattleData, BACKEND_PRE_BATTLE_DATA)
};

}  // namespace backend
