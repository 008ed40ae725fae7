#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/backend/DataManager.h"
#include "client/backend/IDataProvider.h"
#include "client/backend/Results.h"
#include "client/backend/RoadRecords.h"

namespace backend {

// The experience road (level slots with the total XP at which each is reached and its rewards),
// its claims, and the player's progress within the current level derived from it.
class XpRoadDataManager : public DataManager<XpRoadDataManager> {
 public:
  [[nodiscard]] std::shared_ptr<RoadData> GetXpRoadData() const;
  // Stores the road (nullptr keeps the earlier one), then recomputes the level progress.
  void SetXpRoadData(std::shared_ptr<RoadData> road);
  void SetXpClaimedRewardsData(std::shared_ptr<ClaimedRewardsData> claimed);

  // The highest level of the road's slots; 0 with no road or no slots.
  [[nodiscard]] std::int32_t GetUserMaxLevel() const;
  // Empties `rewardIds`, then names every reward of each slot the player's XP has reached,
  // claimed or not; stays empty with no road or no installed user.
  void GetXpRoadAvailableRewards(std::vector<std::string>& rewardIds) const;
  // The first reward of any slot with this `_id`, in road and reward order; none otherwise.
  [[nodiscard]] std::optional<RoadRewardData> GetXpRoadReward(const std::string& rewardId) const;

  Async<std::shared_ptr<const IResult>> GetXpRoadAsync();
  Async<std::shared_ptr<const IResult>> GetXpClaimedRewardsAsync();
  // A claim with a card choice: installs no user record.
  Async<ClaimRewardResult> ClaimXpReward(const std::string& rewardId, const std::string& cardChoiceId);
  // A literal card choice would otherwise take the flag overload.
  Async<ClaimRewardResult> ClaimXpReward(const std::string& rewardId, const char* cardChoiceId) {
    return ClaimXpReward(rewardId, std::string(cardChoiceId));
  }
  // A claim without one; `updateUser` installs the returned user record.
  Async<ClaimRewardResult> ClaimXpReward(const std::string& rewardId, bool updateUser);

  // Level progress.
  [[nodiscard]] std::shared_ptr<UserLvlData> GetUserLvlData() const;
  void SetUserLvlData(std::shared_ptr<UserLvlData> level);
  // Recomputes the progress from the installed user and the cached road and stores it; with no
  // installed user nothing is stored (the earlier progress stays).
  void UpdateXpInLevel();
  // The progress of a player at `playerLevel` with `playerXp` in total on `road`: span and XP
  // within the level. No road, or one without slots: span 0 and all the XP in the level.
  [[nodiscard]] static UserLvlData LevelProgress(const RoadData* road, std::int32_t playerLevel, std::int32_t playerXp);
};

}  // namespace backend
