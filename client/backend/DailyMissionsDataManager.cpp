/*
 * Fetches the missions screen, claims mission rewards and copies what the backend returns into the
 * shared DataCache. Each request carries the stored token. The two claims chain a callback that
 * installs the answer before the caller's future gets it, so a caller that waits finds the user
 * record already updated. A failed claim is handed on with nothing cached.
 */
#include "client/backend/DailyMissionsDataManager.h"

#include "client/backend/CardsDataManager.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/StoreOnSuccess.h"

namespace backend {

std::shared_ptr<DailyMissionsUiData> DailyMissionsDataManager::GetDailyMissionsData() const {
  return Cache().GetData<DailyMissionsUiData>();
}
void DailyMissionsDataManager::SetDailyMissionsData(std::shared_ptr<DailyMissionsUiData> data) {
  Cache().UpdateOrAddData(std::move(data));
}

Async<std::shared_ptr<const IResult>> DailyMissionsDataManager::GetDailyMissionAsync() {
  // The callback captures nothing and goes through Instance(), so it holds no pointer to this
  // manager while the request runs.
  return StoreOnSuccess(Provider().GetDailyMissions(RoutesUrl::URL_DAILY_MISSIONS_UI, GetToken()),
                        [](std::shared_ptr<DailyMissionsUiData> data) { Instance()->SetDailyMissionsData(std::move(data)); });
}

Async<ClaimManyMissionsResult> DailyMissionsDataManager::ClaimManyMissionTokens(const std::vector<std::string>& missionIds) {
  return Provider()
      .ClaimManyMissionTokens(RoutesUrl::URL_CLAIM_MANY_MISSION_TOKEN, GetToken(), missionIds)
      .Then([](const ClaimManyMissionsResult& result) {
        // A success may come without a user; the cached record and the token then stay as they
        // were.
        if (result.status == ResultType::Success && result.user && result.user->user) {
          SetUserData(*result.user->user, result.user->user->token);
        }
        return result;
      });
}

Async<ClaimAllResult> DailyMissionsDataManager::PostClaimAllMissionRoadAsync(const std::vector<std::string>& rewardsIds,
                                                                             const std::string& missionRoadType) {
  return Provider()
      .ClaimAllRewardMissionRoad(RoutesUrl::URL_CLAIM_ALL_MISSION_ROAD_REWARD, GetToken(), rewardsIds, missionRoadType)
      .Then([](const ClaimAllResult& result) {
        if (result.status != ResultType::Success || !result.rewardsClaimed) return result;
        const RewardsData& claimed = *result.rewardsClaimed;
        if (claimed.userActions) SettingsDataManager::Instance()->SetUserActions(claimed.userActions);
        if (claimed.user) SetUserData(*claimed.user, claimed.user->token);
        if (claimed.rewardsClaimed) {
          // Lists are not merged: rewards with lists A, none and B leave B as the collection.
          for (const RewardData& reward : *claimed.rewardsClaimed) CardsDataManager::Instance()->SetCardsData(reward.userCards);
        }
        // Replaces the record of the previous claim, since the cache keeps one RewardsData.
        Cache().UpdateOrAddData(std::make_shared<RewardsData>(claimed));
        return result;
      });
}

}  // namespace backend
