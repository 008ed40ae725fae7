#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/backend/AuthData.h"
#include "client/backend/Results.h"
#include "platform/web/Future.h"

namespace client {

// Stand-in for the log-in manager's TrySignIn and RefreshTokenAsync in the main scene's loads,
// until the accounts issue builds them: the refresh is the real backend request through
// WebRequestsDataProvider with the session of backend::DataManagerBase. The session, admin
// settings, user actions, chests by arena, daily missions, leaderboards, shop offers and events
// live in the data managers.
struct MainSceneDataStandIn {
  // The identity the token refresh sends.
  backend::AuthData authData;

  // The sign-in that TrySignIn stands for; unset: ends at once (nothing signs in).
  std::function<web::Future<web::Unit>()> trySignIn;

  static MainSceneDataStandIn& Get();
  void Reset() { *this = MainSceneDataStandIn{}; }

  using Call = web::Future<std::shared_ptr<const backend::IResult>>;
  // Admin settings and user actions both cached (SettingsDataManager).
  [[nodiscard]] static bool HaveLoginData();
  // The installed user's trophies at or above the admin settings' cap, or either record missing.
  [[nodiscard]] static bool InColiseum();

  // A fresh session token; on success installs the returned user with it (SetUserData).
  Call RefreshTokenAsync();
};

}  // namespace client
