#pragma once

#include <functional>
#include <string>

#include "client/ui/VersionSettings.h"

namespace client {

class GenericMessageView;
class RemoteConfig;

// The maintenance and version gates. Once either blocking message has been shown, both checks
// fail without showing anything for the rest of the run.
class VersionUtils {
 public:
  // -1, 0 or 1 as the first version is older, equal or newer; unparsable parts compare equal.
  [[nodiscard]] static int CompareVersions(const std::string& first, const std::string& second);
  // True when the check passes.
  static bool CheckGameVersion();
  static bool CheckMaintenanceMode();
  [[nodiscard]] static bool ShowingMaintenanceOrUpdate();

  // Where the gates find what the application object holds; set by Game.
  struct Hooks {
    std::function<GenericMessageView*()> messageView;
    std::function<const RemoteConfig*()> remoteConfig;
    // Quits the application (the maintenance button); the engine's quit when unset.
    std::function<void()> quit;
  };
  static Hooks& GetHooks();
  // Clears the flags, as a new run starts.
  static void ResetRun();
};

}  // namespace client
