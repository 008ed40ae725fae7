#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/backend/AuthData.h"
#include "client/backend/Results.h"
#include "platform/web/Future.h"

namespace client {

// Stand-in for the data managers that the scene data loader calls, until the accounts issues
// build them: each load is the real backend request through WebRequestsDataProvider, and what
// it returns is cached here. The sign-in state (token, user id, auth data, user record) is what
// the sign-in stand-in installs. The data managers replace this whole file.
struct MainSceneDataStandIn {
  // Session: the authorization value sent with every call, the user id, the identity.
  std::string token;
  std::string userId;
  backend::AuthData authData;
  std::optional<backend::UserData> user;

  // The cached records.
  std::optional<backend::AdminSettingsData> adminSettings;
  std::optional<backend::UserActionsData> userActions;
  std::optional<backend::InAppPurchasesData> inAppPurchases;
  std::optional<backend::ChestsRewardResultData> chestsByArena;
  std::optional<backend::DailyMissionsUiData> dailyMissions;
  std::optional<backend::EventsUiData> events;
  std::optional<backend::LeaderboardUiData> leaderboardUi;
  std::optional<backend::LeaderboardsRewardsListData> leaderboardRewards;

  // The sign-in that TrySignIn stands for; unset: ends at once (nothing signs in).
  std::function<web::Future<web::Unit>()> trySignIn;

  static MainSceneDataStandIn& Get();
  void Reset() { *this = MainSceneDataStandIn{}; }

  using Call = web::Future<std::shared_ptr<const backend::IResult>>;
  // Admin settings and user actions both cached.
  [[nodiscard]] bool HaveLoginData() const { return adminSettings.has_value() && userActions.has_value(); }
  // Trophies at or above the admin settings' cap, or either record missing.
  [[nodiscard]] bool InColiseum() const;

  Call GetAdminSettingsAsync();
  Call GetUserActionsAsync();
  Call GetInAppPurchasesDataAsync();
  Call GetChestsRewardByArenaAsync();
  Call GetDailyMissionAsync();
  Call GetEventsAsync();
  Call GetLeaderboardsUIDataAsync();
  Call GetLeaderboardsRewardsUIDataAsync();
  // A fresh session token; on success installs it (and the returned user).
  Call RefreshTokenAsync();
};

}  // namespace client
