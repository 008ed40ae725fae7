#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/backend/AuthData.h"
#include "client/backend/Results.h"
#include "platform/web/Future.h"

namespace client {

// Stand-in for the data managers of the main scene's loads that the accounts issues have not
// built yet (purchases, events), the log-in manager's TrySignIn
// and RefreshTokenAsync: each load is the real backend request through
// WebRequestsDataProvider with the session of backend::DataManagerBase, and what it returns is
// cached here. The session, admin settings, user actions, the chests by arena, the daily missions
// and the leaderboards live in the data managers.
struct MainSceneDataStandIn {
  // The identity the token refresh sends.
  backend::AuthData authData;

  // The cached records.
  std::optional<backend::InAppPurchasesData> inAppPurchases;
  std::optional<backend::EventsUiData> events;

  // The sign-in that TrySignIn stands for; unset: ends at once (nothing signs in).
  std::function<web::Future<web::Unit>()> trySignIn;

  static MainSceneDataStandIn& Get();
  void Reset() { *this = MainSceneDataStandIn{}; }

  using Call = web::Future<std::shared_ptr<const backend::IResult>>;
  // Admin settings and user actions both cached (SettingsDataManager).
  [[nodiscard]] static bool HaveLoginData();
  // The installed user's trophies at or above the admin settings' cap, or either record missing.
  [[nodiscard]] static bool InColiseum();

  Call GetInAppPurchasesDataAsync();
  Call GetEventsAsync();
  // A fresh session token; on success installs the returned user with it (SetUserData).
  Call RefreshTokenAsync();
};

}  // namespace client
