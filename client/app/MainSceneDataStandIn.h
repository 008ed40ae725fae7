#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/backend/AuthData.h"
#include "client/backend/Results.h"
#include "platform/web/Future.h"

namespace client {

// The two questions of the main scene's loads that span data managers: whether the log-in data
// is cached and whether the player plays in the colosseum. The session, admin settings, user
// actions, chests by arena, daily missions, leaderboards, shop offers and events live in the
// data managers.
struct MainSceneDataStandIn {
  static MainSceneDataStandIn& Get();
  void Reset() { *this = MainSceneDataStandIn{}; }

  using Call = web::Future<std::shared_ptr<const backend::IResult>>;
  // Admin settings and user actions both cached (SettingsDataManager).
  [[nodiscard]] static bool HaveLoginData();
  // The installed user's trophies at or above the admin settings' cap, or either record missing.
  [[nodiscard]] static bool InColiseum();
};

}  // namespace client
