/*
 * Declares the records for arenas, the trophy road and the XP road, plus one computed level
 * record. Each wire record is a field-list macro that applies F to a type, a member, a quoted name
 * and a number, and BACKEND_FIELDS turns that list into the struct's contents, so a field is added
 * in the list and not in the struct. The numbers run from 0 in list order, except in the two
 * claimed-rewards records, which use -1. Records nest from the bottom up: rewards and details sit
 * in a road, and roads sit under an arena or in the XP list.
 */
#pragma once

#include <cstdint>

#include "client/backend/CardRecords.h"
#include "client/backend/Wire.h"

namespace backend {

// "MinTrophis" and "MaxTrophis" are the backend's spelling.
#define BACKEND_ARENA_DATA(F)                                 \
  F(Text, Name, "Name", 0)                                    \
  F(std::int32_t, MinTrophis, "MinTrophis", 1)                \
  F(std::int32_t, MaxTrophis, "MaxTrophis", 2)                \
  F(List<std::string>, Creeps, "Creeps", 3)                   \
  F(List<std::string>, Boosters, "Boosters", 4)               \
  F(Text, Type, "Type", 5)                                    \
  F(List<std::string>, ListStagesId, "ListStagesId", 6)       \
  F(List<std::string>, Stages, "Stages", 7)                   \
  F(bool, IsSubArena, "IsSubArena", 8)                        \
  F(List<std::string>, CardsInPool, "CardsInPool", 9)         \
  F(Text, _Id, "_Id", 10)                                     \
  F(bool, PowerButton, "PowerButton", 11)                     \
  F(std::int32_t, WinRateLowerLimit, "WinRateLowerLimit", 12) \
  F(std::int32_t, WinRateUpperLimit, "WinRateUpperLimit", 13)
// Creeps, Boosters, Stages and CardsInPool are lists of plain strings, not nested records. The
// identifier here is "_Id", while the reward records below spell it "_id", so the two spellings
// must not be merged.
struct ArenaData {
  BACKEND_FIELDS(ArenaData, BACKEND_ARENA_DATA)
};

#define BACKEND_TROPHY_ROAD_DETAILS_DATA(F)  \
  F(Text, TrophyReward, "TrophyReward", 0)   \
  F(std::int32_t, TrophyRequirement, "TrophyRequirement", 1)
struct TrophyRoadDetailsData {
  BACKEND_FIELDS(TrophyRoadDetailsData, BACKEND_TROPHY_ROAD_DETAILS_DATA)
};

// Shares seven member names with RoadRewardData, but here the card choices and the card reward are
// CardsRewards records, where the XP road has strings. CardReward is also number 6 here and 5
// there, so the two lists can't be swapped or joined.
#define BACKEND_TROPHY_ROAD_REWARD_DATA(F)                        \
  F(Text, Type, "Type", 0)                                        \
  F(List<CardsRewards>, CardChoiceOption, "CardChoiceOption", 1)  \
  F(std::int32_t, SoftCoin, "SoftCoin", 2)                        \
  F(std::int32_t, HardCoin, "HardCoin", 3)                        \
  F(Text, ChestRewardsId, "ChestRewardsId", 4)                    \
  F(Text, ChestType, "ChestType", 5)                              \
  F(Opt<CardsRewards>, CardReward, "CardReward", 6)               \
  F(std::int32_t, Amount, "Amount", 7)                            \
  F(Text, _id, "_id", 8)                                          \
  F(Text, trophyRewardId, "trophyRewardId", 9)                    \
  F(std::int32_t, EventTicket, "EventTicket", 10)                 \
  F(std::int32_t, SummonScroll, "SummonScroll", 11)
struct TrophyRoadRewardData {
  BACKEND_FIELDS(TrophyRoadRewardData, BACKEND_TROPHY_ROAD_REWARD_DATA)
};

// The details are an Opt and the rewards a List, so either may be absent. The names differ in
// case, "trophyRoad" beside "Rewards", and are passed on just as spelled.
#define BACKEND_TROPHY_ROAD_DATA(F)                          \
  F(Opt<TrophyRoadDetailsData>, trophyRoad, "trophyRoad", 0) \
  F(List<TrophyRoadRewardData>, Rewards, "Rewards", 1)
struct TrophyRoadData {
  BACKEND_FIELDS(TrophyRoadData, BACKEND_TROPHY_ROAD_DATA)
};

#define BACKEND_ARENA_TROPHY_ROAD_DATA(F)  \
  F(Opt<ArenaData>, Arena, "Arena", 0)     \
  F(List<TrophyRoadData>, TrophyRoads, "TrophyRoads", 1)
struct ArenaTrophyRoadData {
  BACKEND_FIELDS(ArenaTrophyRoadData, BACKEND_ARENA_TROPHY_ROAD_DATA)
};

// Root of the trophy road tree. Reaching one reward passes three lists, ArenaTrophyRoad,
// TrophyRoads and Rewards, and each can be null as well as empty, so test before looping.
#define BACKEND_ARENAS_TROPHY_ROAD_DATA(F) F(List<ArenaTrophyRoadData>, ArenaTrophyRoad, "ArenaTrophyRoad", 0)
struct ArenasTrophyRoadData {
  BACKEND_FIELDS(ArenasTrophyRoadData, BACKEND_ARENAS_TROPHY_ROAD_DATA)
};

// The name is "reward" in lower case here and "Reward" in ClaimedRewardsData, and the element
// types differ too.
#define BACKEND_TROPHY_CLAIMED_REWARDS_DATA(F) F(List<TrophyRoadRewardData>, reward, "reward", -1)
struct TrophyClaimedRewardsData {
  BACKEND_FIELDS(TrophyClaimedRewardsData, BACKEND_TROPHY_CLAIMED_REWARDS_DATA)
};

#define BACKEND_ROAD_INFO_DATA(F)                  \
  F(std::int32_t, PlayerLevel, "PlayerLevel", 0)   \
  F(Text, XpReward, "XpReward", 1)                 \
  F(std::int32_t, XpRequirement, "XpRequirement", 2) \
  F(std::int32_t, BoosterLevel, "BoosterLevel", 3)
struct RoadInfoData {
  BACKEND_FIELDS(RoadInfoData, BACKEND_ROAD_INFO_DATA)
};

#define BACKEND_ROAD_REWARD_DATA(F)                               \
  F(Text, Type, "Type", 0)                                        \
  F(List<std::string>, CardChoiceOption, "CardChoiceOption", 1)   \
  F(std::int32_t, SoftCoin, "SoftCoin", 2)                        \
  F(std::int32_t, HardCoin, "HardCoin", 3)                        \
  F(Text, ChestRewardsId, "ChestRewardsId", 4)                    \
  F(Text, CardReward, "CardReward", 5)                            \
  F(Text, _id, "_id", 6)                                          \
  F(Text, xpRewardId, "xpRewardId", 7)
struct RoadRewardData {
  BACKEND_FIELDS(RoadRewardData, BACKEND_ROAD_REWARD_DATA)
};

#define BACKEND_ROAD_SLOT_DATA(F)                 \
  F(Opt<RoadInfoData>, RoadInfo, "RoadInfo", 0)   \
  F(List<RoadRewardData>, Rewards, "Rewards", 1)
struct RoadSlotData {
  BACKEND_FIELDS(RoadSlotData, BACKEND_ROAD_SLOT_DATA)
};

// Root of the XP road: each slot pairs one level's RoadInfo with the rewards listed for it.
#define BACKEND_ROAD_DATA(F) F(List<RoadSlotData>, xpRoadsData, "xpRoadsData", 0)
struct RoadData {
  BACKEND_FIELDS(RoadData, BACKEND_ROAD_DATA)
};

#define BACKEND_CLAIMED_REWARDS_DATA(F) F(List<RoadRewardData>, Reward, "Reward", -1)
struct ClaimedRewardsData {
  BACKEND_FIELDS(ClaimedRewardsData, BACKEND_CLAIMED_REWARDS_DATA)
};

// Computed from the XP road and the user record; neither sent nor received.
struct UserLvlData {
  // All three values start at zero, so a default-constructed record reads as level 0 with no XP.
  std::int32_t playerLevel = 0;
  // Zero until it is filled in, so test it before dividing by it to get a progress fraction.
  std::int32_t playerMaxXPInLvl = 0;
  std::int32_t playerCurrentXPInLvl = 0;
};

}  // namespace backend
