#include "client/app/MainSceneDataStandIn.h"

#include "client/backend/RoutesUrl.h"
#include "client/backend/WebRequestsDataProvider.h"

namespace client {
namespace {

using backend::RoutesUrl;
using ResultPtr = std::shared_ptr<const backend::IResult>;

backend::WebRequestsDataProvider& Provider() {
  static backend::WebRequestsDataProvider provider;
  return provider;
}

// The call's result behind IResult; on success its payload goes to `store`.
template <class R, class Store>
MainSceneDataStandIn::Call Keep(const web::Future<R>& call, Store store) {
  return call.Then([store](const R& result) -> ResultPtr {
    auto copy = std::make_shared<R>(result);
    if (copy->status == backend::ResultType::Success && copy->PayloadSlot()) store(*copy->PayloadSlot());
    return copy;
  });
}

}  // namespace

MainSceneDataStandIn& MainSceneDataStandIn::Get() {
  static MainSceneDataStandIn data;
  return data;
}

bool MainSceneDataStandIn::InColiseum() const {
  if (!user || !adminSettings) return true;
  return user->trophies >= adminSettings->capTrophies;
}

MainSceneDataStandIn::Call MainSceneDataStandIn::GetAdminSettingsAsync() {
  return Keep(Provider().GetAdminSettings(RoutesUrl::ADMIN_SETTINGS_GET, token),
              [this](const backend::AdminSettingsData& data) { adminSettings = data; });
}

MainSceneDataStandIn::Call MainSceneDataStandIn::GetUserActionsAsync() {
  return Keep(Provider().GetUserActionsByUser(RoutesUrl::USER_ACTIONS_GET_BY_USER_ID, token),
              [this](const backend::UserActionsData& data) { userActions = data; });
}

MainSceneDataStandIn::Call MainSceneDataStandIn::GetInAppPurchasesDataAsync() {
  return Keep(Provider().PostInAppPurchases(RoutesUrl::URL_POST_IN_APP_PURCHASES, token),
              [this](const backend::InAppPurchasesData& data) { inAppPurchases = data; });
}

MainSceneDataStandIn::Call MainSceneDataStandIn::GetChestsRewardByArenaAsync() {
  return Keep(Provider().GetChestsRewardByArena(RoutesUrl::URL_CHEST_BY_ARENA, token),
              [this](const backend::ChestsRewardResultData& data) { chestsByArena = data; });
}

MainSceneDataStandIn::Call MainSceneDataStandIn::GetDailyMissionAsync() {
  return Keep(Provider().GetDailyMissions(RoutesUrl::URL_DAILY_MISSIONS_UI, token),
              [this](const backend::DailyMissionsUiData& data) { dailyMissions = data; });
}

MainSceneDataStandIn::Call MainSceneDataStandIn::GetEventsAsync() {
  return Keep(Provider().GetEventsUi(RoutesUrl::URL_EVENTS_UI, token, userId),
              [this](const backend::EventsUiData& data) { events = data; });
}

MainSceneDataStandIn::Call MainSceneDataStandIn::GetLeaderboardsUIDataAsync() {
  return Keep(Provider().GetLeaderboardUi(RoutesUrl::URL_LEADERBOARD_UI, token, userId),
              [this](const backend::LeaderboardUiData& data) { leaderboardUi = data; });
}

MainSceneDataStandIn::Call MainSceneDataStandIn::GetLeaderboardsRewardsUIDataAsync() {
  return Keep(Provider().GetLeaderboardRewardsUi(RoutesUrl::URL_LEADERBOARD_REWARDS_UI, token, userId),
              [this](const backend::LeaderboardsRewardsListData& data) { leaderboardRewards = data; });
}

MainSceneDataStandIn::Call MainSceneDataStandIn::RefreshTokenAsync() {
  return Keep(Provider().PostRefreshToken(RoutesUrl::USERS_POST_REFRESH_TOKEN, token, authData),
              [this](const backend::RefreshTokenData& data) {
                if (data.user) user = data.user;
              });
}

}  // namespace client
