#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "client/backend/DateTime.h"
#include "platform/engine/Task.h"
#include "platform/web/Future.h"

namespace client {
class IServiceProvider;
class Scene;
}

namespace backend {

// What the log-in records of the player's last match, for the analytics data collector.
struct QuitMatchFacts {
  bool userQuittedLastMatch = false;  // the last match is "finished"; the three below are then set
  std::string quittedMatchId;
  bool quittedMatchVsBot = false;
  DateTime quittedMatchStartTime;
  std::optional<std::int32_t> quittedMatchTrophies;
  std::optional<std::int32_t> quittedMedalsTrophies;
};

// The account-conflict chooser as the linking flow opens it: the cloud save is the provider
// account's, the local save the device's.
struct SwitchAccountChoice {
  std::string titleKey, descriptionKey, cloudSaveTitleKey, localSaveTitleKey;
  std::int32_t cloudXp = 0, cloudLevel = 0, cloudTrophies = 0;
  std::int32_t localXp = 0, localLevel = 0, localTrophies = 0;
  std::string firstButtonKey, secondButtonKey;
  std::function<void()> firstButton, secondButton;
  bool confirmation = true;  // each button needs a second press; the confirming one is green
  bool warningLogo = false;
  std::string descriptionWithBackgroundKey;
  std::int32_t descriptionAlignment = 514;
};

// What the backend and accounts layer asks of the application above it, filled by the
// application object; an empty hook does nothing (as with no application object), and a query
// answers as noted.
struct ShellHooks {
  // Pushes the player's progress to the platform achievements.
  std::function<void()> synchronizeAchievements;

  // The services registry of the running application; empty or null: none.
  std::function<client::IServiceProvider*()> services;
  // The shared message box is showing (from its showing until its hide has ended); empty: false.
  std::function<bool()> isMessageVisible;
  // Shows the shared one-button message box; true when its button closed it, false for a tap
  // outside. Empty: ends at once with true.
  std::function<web::Future<bool>(const std::string& titleKey, const std::string& descriptionKey,
                                  const std::string& buttonKey, bool tapOutsideClose, bool withBackground)>
      showMessage;
  // The shared blocking loading view.
  std::function<void()> showLoading;
  std::function<void()> hideLoading;
  // Forces the slow-connection view on (true) or releases it (false).
  std::function<void(bool force)> setForceShowSlowConnection;
  // The connection service's last health check; empty: connected.
  std::function<bool()> isConnected;
  // Whether the connection service may show its slow-connection pop-up.
  std::function<void(bool allow)> allowSlowConnectionMessage;
  // The application's current scene; empty or null: none.
  std::function<client::Scene*()> currentScene;
  // The current scene's cancellation token; an empty token when there is no scene or it has none.
  std::function<engine::CancellationToken()> currentSceneCancellation;
  // The current scene is on its way to the start scene; empty: false.
  std::function<bool()> quittingToStartScene;
  // Back to the start scene, leaving any match request.
  std::function<void()> quitToStartScene;
  // Ends the application.
  std::function<void()> quitApplication;
  // Records the player's last match for analytics.
  std::function<void(const QuitMatchFacts&)> recordQuitMatch;

  // The localised text of a key; empty: the key itself.
  std::function<std::string(const std::string& key)> localize;
  // Opens the shared account-conflict chooser; empty: nothing shows and no button is pressed.
  std::function<void(const SwitchAccountChoice&)> showPlayerSwitchAccount;
  // Hides the conflict chooser.
  std::function<void()> hidePlayerSwitchAccount;

  static ShellHooks& Get();
};

}  // namespace backend
