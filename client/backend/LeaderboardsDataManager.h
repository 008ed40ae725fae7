#pragma once

#include <cstdint>
#include <memory>

#include "client/backend/DataManager.h"
#include "client/backend/IDataProvider.h"

namespace backend {

// The leaderboards: the screen data (the global and the local board with the player's
// positions), the active reward tables, the claim of the player's pending prizes and the
// player's rank on the global board.
class LeaderboardsDataManager : public DataManager<LeaderboardsDataManager> {
 public:
  // Cached records; a null record is ignored.
  [[nodiscard]] std::shared_ptr<LeaderboardUiData> GetLeaderboardUiData() const;
  void SetLeaderboardUiData(std::shared_ptr<LeaderboardUiData> data);
  [[nodiscard]] std::shared_ptr<LeaderboardsRewardsListData> GetLeaderboardRewardsData() const;
  void SetLeaderboardRewardsData(std::shared_ptr<LeaderboardsRewardsListData> data);
  [[nodiscard]] std::shared_ptr<LeaderboardClaimRewards> GetLeaderboardClaimRewardsData() const;
  void SetLeaderboardClaimedRewardsData(std::shared_ptr<LeaderboardClaimRewards> data);

  // Store their record on success.
  Async<LeaderboardUiResult> GetLeaderboardsUIAsync();
  Async<LeaderboardRewardsUiResult> GetLeaderboardsRewardsUIAsync();
  // Installs the returned user (with its token) and cards and stores what the claim gave; an
  // answer without that record changes nothing.
  Async<LeaderboardClaimedUiResult> ClaimLeaderboardsRewardsAsync();
  // The two fetches above as the parallel loads take them.
  Async<std::shared_ptr<const IResult>> GetLeaderboardsUIDataAsync();
  Async<std::shared_ptr<const IResult>> GetLeaderboardsRewardsUIDataAsync();

  // One more than the number of other rows of the cached global board with at least the
  // player's medals (the player's own row, by `_id`, does not count); 0 without a global board
  // or its rows. The cached rows keep their order.
  [[nodiscard]] std::int32_t GetGlobalRankForPlayer(const UserData& localUser) const;
  // Negative when `a` has more medals than `b`, positive when fewer, 0 when level.
  [[nodiscard]] static int MedalsComparison(const LeaderboardUserData& a, const LeaderboardUserData& b);
};

}  // namespace backend
