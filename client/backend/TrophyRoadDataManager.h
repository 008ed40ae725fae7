#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/IDataProvider.h"

namespace backend {

// The arenas and the trophy road: the road in the data cache, the questions asked of it (current
// arena, progress through it, trophies needed for the next reward, claimable rewards), the
// claims, and the two values the trophy road screen keeps in the save game.
class TrophyRoadDataManager : public DataManager<TrophyRoadDataManager> {
 public:
  [[nodiscard]] std::shared_ptr<ArenasTrophyRoadData> GetTrophyRoadData() const;
  // A null record is ignored.
  void SetTrophyRoadArenaData(std::shared_ptr<ArenasTrophyRoadData> road);
  void SetTrophyClaimedRewardsData(std::shared_ptr<TrophyClaimedRewardsData> claimed);

  // Save-game values of the trophy road screen.
  [[nodiscard]] std::int32_t GetTrophiesSinceLastOpenedMenu() const;
  void SetTrophiesSinceLastOpenedMenu(std::int32_t trophies);
  [[nodiscard]] Text GetArenaSinceLastOpenedMenu() const;
  void SetArenaSinceLastOpenedMenu(const Text& arenaId);

  // Store their record on success; the results are a TrophyRoadUiResult and a
  // TrophyClaimedRewardsResult.
  Async<std::shared_ptr<const IResult>> GetArenaTrophyRoadAsync();
  Async<std::shared_ptr<const IResult>> GetTrophyClaimedRewardsAsync();

  // A reward with a card choice; `amount` is the number of copies picked. Installs no user.
  Async<ClaimRewardResult> ClaimReward(const std::string& rewardId, std::int32_t amount, const std::string& cardChoiceId);
  // A chest, card or currency reward; `trophyRewardData` (may be null) names the reward's kind.
  Async<ClaimRewardResult> ClaimReward(const std::string& rewardId, bool updateUser,
                                       const TrophyRoadRewardData* trophyRewardData);

  // The entry of the current arena; the road's first when the id matches none; null without a
  // road or arenas. Shares the cached road.
  [[nodiscard]] std::shared_ptr<ArenaTrophyRoadData> GetCurrentArenaTrophyRoad() const;
  // 0 when the current arena is not found or no road is cached.
  [[nodiscard]] std::int32_t GetCurrentArenaIndex() const;
  [[nodiscard]] std::shared_ptr<ArenaData> GetArena(const std::string& arenaId) const;
  // From 0 to 1 through the arena's trophy bounds; 0 for equal bounds or no arena.
  [[nodiscard]] static float GetArenaProgressionValue(const ArenaData* arena, std::int32_t trophies);
  // The current arena's first step above the player's trophies, else its first step; null
  // without steps, road or user.
  [[nodiscard]] std::shared_ptr<TrophyRoadData> GetCurrentTrophyRoadPrize() const;
  // That step's requirement; the arena's MinTrophis without steps; 0 without a road or user.
  [[nodiscard]] std::int32_t GetNextTrophiesNeededForReward() const;
  // The first reward of any step whose id is `trophyRewardId`, or null.
  [[nodiscard]] std::shared_ptr<TrophyRoadRewardData> GetTrophyRoadReward(const std::string& trophyRewardId) const;
  // Refills `rewards` with the ids of reached, unclaimed first rewards of every arena.
  void GetTrophyRoadAvailableRewards(std::vector<std::string>& rewards) const;
  // Reuses one list of its own, so the check allocates nothing once the list has grown.
  [[nodiscard]] bool HasTrophyRoadRewardsToClaim();

 private:
  std::vector<std::string> _tempTrophyRoadRewardsToClaim;
};

}  // namespace backend
