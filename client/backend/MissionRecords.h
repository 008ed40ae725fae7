/*
 * Declares the records of missions, leaderboards and their claims as field lists instead of
 * hand-written members. Each list macro names a field once as F(type, member, key, number), and
 * BACKEND_FIELDS in the struct below takes the struct's name and that list, so a field is added,
 * renamed or dropped in the list alone. Small records are nested in larger ones through Opt and
 * List, which makes the order of the declarations matter: a record stands above the ones that hold
 * it. The only behaviour declared beside the data is the lookup that turns a prize name into an
 * enum value.
 */
#pragma once

#include <cstdint>

#include "client/backend/CardRecords.h"
#include "client/backend/ChestRecords.h"
#include "client/backend/UserRecords.h"
#include "client/backend/Wire.h"

namespace backend {

// The two start fields are DateTime while the two reset fields are Text, so a start and a reset
// cannot be compared without converting one of them first.
#define BACKEND_MISSION_SETTINGS(F)                              \
  F(DateTime, dailyMissionStart, "dailyMissionStart", -1)        \
  F(DateTime, weeklyMissionStart, "weeklyMissionStart", -1)      \
  F(std::int32_t, maxTokensWeekly, "maxTokensWeekly", -1)        \
  F(Text, resetDailyMissions, "resetDailyMissions", -1)          \
  F(Text, resetWeekly, "resetWeekly", -1)
struct MissionSettings {
  BACKEND_FIELDS(MissionSettings, BACKEND_MISSION_SETTINGS)
};

// missionReward is only text here; the reward records themselves travel beside the road in
// MissionRoadDailyData. createdAt is Text too, unlike the DateTime of the same name in the
// leaderboard records.
#define BACKEND_MISSION_ROAD(F)                              \
  F(Text, _id, "_id", -1)                                    \
  F(std::int32_t, point, "point", -1)                        \
  F(Text, segregationType, "segregationType", -1)            \
  F(Text, segregationValue, "segregationValue", -1)          \
  F(Text, missionReward, "missionReward", -1)                \
  F(std::int32_t, amountRequirement, "amountRequirement", -1) \
  F(Text, type, "type", -1)                                  \
  F(Text, createdAt, "createdAt", -1)                        \
  F(Text, code, "code", -1)
struct MissionRoad {
  BACKEND_FIELDS(MissionRoad, BACKEND_MISSION_ROAD)
};

// One flat record serves every kind of mission reward, so a reader picks the fields that matter
// for the kind at hand. The counts are plain integers with no absent state of their own, unlike
// the Opt counts of LeaderboardRewards, while cardReward and cardChoiceOption can be absent and
// need a test before use.
#define BACKEND_MISSION_REWARD_DATA(F)                           \
  F(Text, _id, "_id", -1)                                        \
  F(Text, code, "code", -1)                                      \
  F(Text, type, "type", -1)                                      \
  F(Text, arena, "arena", -1)                                    \
  F(Text, chestRewardsId, "chestRewardsId", -1)                  \
  F(Opt<CardsRewards>, cardReward, "cardReward", -1)             \
  F(std::int32_t, softCoin, "softCoin", -1)                      \
  F(std::int32_t, hardCoin, "hardCoin", -1)                      \
  F(std::int32_t, eventTicket, "eventTicket", -1)                \
  F(std::int32_t, summonScroll, "summonScroll", -1)              \
  F(std::int32_t, amount, "amount", -1)                          \
  F(List<std::string>, cardChoiceOption, "cardChoiceOption", -1) \
  F(Text, chestType, "chestType", -1)                            \
  F(Text, chestSubType, "chestSubType", -1)
struct MissionRewardData {
  BACKEND_FIELDS(MissionRewardData, BACKEND_MISSION_REWARD_DATA)
};

// Pairs one road step with its rewards. Despite the name it is also the element of the weekly list
// in MissionRoads.
#define BACKEND_MISSION_ROAD_DAILY_DATA(F)           \
  F(Opt<MissionRoad>, missionRoad, "missionRoad", -1) \
  F(List<MissionRewardData>, rewards, "rewards", -1)
struct MissionRoadDailyData {
  BACKEND_FIELDS(MissionRoadDailyData, BACKEND_MISSION_ROAD_DAILY_DATA)
};

// Both lists hold the same element type, so code that merges them loses which one an entry came
// from unless it keeps that itself.
#define BACKEND_MISSION_ROADS(F)                                       \
  F(List<MissionRoadDailyData>, missionRoadsDaily, "missionRoadsDaily", -1) \
  F(List<MissionRoadDailyData>, missionRoadsWeekly, "missionRoadsWeekly", -1)
struct MissionRoads {
  BACKEND_FIELDS(MissionRoads, BACKEND_MISSION_ROADS)
};

// The last argument counts from 0 in this record, in MissionData and in Mission, and is -1 for the
// fields of the other records here. The count starts again in each record, so a number is unique
// within its own list only.
#define BACKEND_MISSION_REFERENCE(F) \
  F(Text, type, "type", 0)           \
  F(Text, group, "group", 1)
struct MissionReference {
  BACKEND_FIELDS(MissionReference, BACKEND_MISSION_REFERENCE)
};

// amount is text, as it is in Mission, and must be turned into a number before it is compared: as
// text, "10" sorts before "9".
#define BACKEND_MISSION_DATA(F) \
  F(Text, _id, "_id", 0)        \
  F(Text, amount, "amount", 1)  \
  F(Text, reward, "reward", 2)
struct MissionData {
  BACKEND_FIELDS(MissionData, BACKEND_MISSION_DATA)
};

// "ref_id" is left out of the local catalogue.
#define BACKEND_MISSION(F)                                \
  F(Text, amount, "amount", 0)                            \
  F(Text, status, "status", 1)                            \
  F(Opt<MissionReference>, reference, "reference", 2)     \
  F(Opt<MissionData>, mission, "mission", 3)              \
  F(Text, ref_id, "ref_id", -1)
// A mission has an amount of its own and a second one inside the nested mission record; the two
// are separate fields. Both nested records are optional, so test them before reading through them.
struct Mission {
  BACKEND_FIELDS(Mission, BACKEND_MISSION)
};

// The payload of DailyMissionsUiResult. Its three parts can be absent independently of each other,
// and an absent currentMissions is a different state from an empty list.
#define BACKEND_DAILY_MISSIONS_UI_DATA(F)                         \
  F(Opt<MissionRoads>, missionRoads, "missionRoads", -1)          \
  F(Opt<MissionSettings>, missionSettings, "missionSettings", -1) \
  F(List<Mission>, currentMissions, "currentMissions", -1)
struct DailyMissionsUiData {
  BACKEND_FIELDS(DailyMissionsUiData, BACKEND_DAILY_MISSIONS_UI_DATA)
};

// Two structs expand this one list, so a field added here appears in the answer of the single
// claim and in that of the claim of many.
#define BACKEND_CLAIM_USER_DATA(F) F(Opt<UserData>, user, "user", -1)
struct ClaimMissionData {
  BACKEND_FIELDS(ClaimMissionData, BACKEND_CLAIM_USER_DATA)
};
// Same fields as ClaimMissionData but a type of its own, which lets ClaimManyMissionsResult and
// ClaimMissionResult carry distinct payload types.
struct ClaimManyMissionsData {
  BACKEND_FIELDS(ClaimManyMissionsData, BACKEND_CLAIM_USER_DATA)
};

// Request bodies of the mission claims.
#define BACKEND_CLAIM_MANY_MISSIONS_TOKEN_DATA(F) F(List<std::string>, missionIds, "missionIds", -1)
struct ClaimManyMissionsTokenData {
  BACKEND_FIELDS(ClaimManyMissionsTokenData, BACKEND_CLAIM_MANY_MISSIONS_TOKEN_DATA)
};

// The ids go out under "rewardIds" here and under "missionIds" in ClaimManyMissionsTokenData; the
// two lists have the same C++ type, so the compiler will not notice if they are swapped.
#define BACKEND_CLAIM_ALL_DATA(F)                 \
  F(Text, missionRoadType, "missionRoadType", -1) \
  F(List<std::string>, rewardIds, "rewardIds", -1)
struct ClaimAllData {
  BACKEND_FIELDS(ClaimAllData, BACKEND_CLAIM_ALL_DATA)
};

// userId and _id are two separate keys of the entry, so a lookup has to choose the right one.
#define BACKEND_LEADERBOARD_USER_DATA(F) \
  F(Text, userId, "userId", -1)          \
  F(Text, userName, "userName", -1)      \
  F(std::int32_t, medals, "medals", -1)  \
  F(Text, _id, "_id", -1)                \
  F(Text, region, "region", -1)
struct LeaderboardUserData {
  BACKEND_FIELDS(LeaderboardUserData, BACKEND_LEADERBOARD_USER_DATA)
};

// rewards is a list of strings here, whereas the field of the same name in RewardsByPositionData
// holds whole reward records.
#define BACKEND_LEADERBOARD_DATA(F)                        \
  F(List<LeaderboardUserData>, users, "users", -1)         \
  F(List<std::string>, rewards, "rewards", -1)             \
  F(Text, region, "region", -1)                            \
  F(Text, parentLeaderboard, "parentLeaderboard", -1)      \
  F(Text, _id, "_id", -1)                                  \
  F(DateTime, createdAt, "createdAt", -1)
struct LeaderboardData {
  BACKEND_FIELDS(LeaderboardData, BACKEND_LEADERBOARD_DATA)
};

// The positions are optional so that a player without a rank stays distinct from one with the
// number 0. The global and the local board can also be absent one without the other.
#define BACKEND_LEADERBOARD_UI_DATA(F)                                   \
  F(Opt<LeaderboardData>, leaderboardGlobal, "leaderboardGlobal", -1)    \
  F(Opt<LeaderboardData>, leaderboardLocal, "leaderboardLocal", -1)      \
  F(Opt<std::int32_t>, currentPositionGlobal, "currentPositionGlobal", -1) \
  F(Opt<std::int32_t>, currentPositionLocal, "currentPositionLocal", -1)
struct LeaderboardUiData {
  BACKEND_FIELDS(LeaderboardUiData, BACKEND_LEADERBOARD_UI_DATA)
};

// type is kept as the raw text; GetPrizeType below turns it into an enum value on request, and
// nothing is stored back in the record.
#define BACKEND_LEADERBOARD_REWARD_DATA(F)           \
  F(Text, _id, "_id", -1)                            \
  F(Text, title, "title", -1)                        \
  F(Text, code, "code", -1)                          \
  F(Text, description, "description", -1)           \
  F(Text, type, "type", -1)                          \
  F(Text, referencesId, "referencesId", -1)          \
  F(std::int32_t, value, "value", -1)                \
  F(Opt<ChestRewardData>, chestData, "chestData", -1) \
  F(DateTime, createdAt, "createdAt", -1)            \
  F(DateTime, updatedAt, "updatedAt", -1)
struct LeaderboardRewardData {
  BACKEND_FIELDS(LeaderboardRewardData, BACKEND_LEADERBOARD_REWARD_DATA)
  enum class PrizeTypeOrdered : std::int32_t {
    // A new prize kind needs an enumerator here and a row in the table of GetPrizeType; without
    // the row its name is read as SoftCoin.
    SoftCoin = 0, HardCoin = 1, SummonScrolls = 2, EventTicket = 3,
    StarReward = 4, CardReward = 5, CardChoice = 6, ChestsRewards = 7,
  };
  // Exact, case-sensitive name; anything else gives SoftCoin.
  static PrizeTypeOrdered GetPrizeType(const Text& aType);
};

// positionRange stays text and is not split into bounds by this record, so numeric use needs
// parsing first.
#define BACKEND_REWARDS_BY_POSITION_DATA(F)              \
  F(Text, positionRange, "positionRange", -1)            \
  F(Text, icon, "icon", -1)                              \
  F(List<LeaderboardRewardData>, rewards, "rewards", -1)
struct RewardsByPositionData {
  BACKEND_FIELDS(RewardsByPositionData, BACKEND_REWARDS_BY_POSITION_DATA)
};

// Rewards are reached in three steps from the list record below: a leaderboard, then a position
// range, then the rewards of that range. Each step is a List that can be absent.
#define BACKEND_LEADERBOARD_REWARDS_DATA(F)                              \
  F(Text, _id, "_id", -1)                                                \
  F(Text, code, "code", -1)                                              \
  F(Text, status, "status", -1)                                          \
  F(List<RewardsByPositionData>, rewardsByPosition, "rewardsByPosition", -1)
struct LeaderboardRewardsData {
  BACKEND_FIELDS(LeaderboardRewardsData, BACKEND_LEADERBOARD_REWARDS_DATA)
};

#define BACKEND_LEADERBOARDS_REWARDS_LIST_DATA(F) F(List<LeaderboardRewardsData>, leaderboards, "leaderboards", -1)
struct LeaderboardsRewardsListData {
  BACKEND_FIELDS(LeaderboardsRewardsListData, BACKEND_LEADERBOARDS_REWARDS_LIST_DATA)
};

// Each amount is optional, so a currency that was not granted can be told from one granted with
// the amount 0.
#define BACKEND_LEADERBOARD_REWARDS(F)                          \
  F(Opt<std::int32_t>, summonScrolls, "summonScrolls", -1)      \
  F(Opt<std::int32_t>, eventTickets, "eventTickets", -1)        \
  F(Opt<std::int32_t>, hardCoins, "hardCoins", -1)              \
  F(Opt<std::int32_t>, softCoins, "softCoins", -1)              \
  F(List<CardData>, cardsFromChests, "cardsFromChests", -1)
struct LeaderboardRewards {
  BACKEND_FIELDS(LeaderboardRewards, BACKEND_LEADERBOARD_REWARDS)
};

#define BACKEND_LEADERBOARD_CLAIM_REWARDS(F)        \
  F(Opt<LeaderboardRewards>, rewards, "rewards", -1) \
  F(Opt<UserData>, user, "user", -1)                \
  F(List<CardData>, userCards, "userCards", -1)
struct LeaderboardClaimRewards {
  BACKEND_FIELDS(LeaderboardClaimRewards, BACKEND_LEADERBOARD_CLAIM_REWARDS)
};

// The claimed amounts sit behind several optional layers: result, then rewards, then for example
// hardCoins. Test each layer before going on to the next.
#define BACKEND_LEADERBOARD_CLAIMED_DATA(F) F(Opt<LeaderboardClaimRewards>, result, "result", -1)
struct LeaderboardClaimedData {
  BACKEND_FIELDS(LeaderboardClaimedData, BACKEND_LEADERBOARD_CLAIMED_DATA)
};

}  // namespace backend
