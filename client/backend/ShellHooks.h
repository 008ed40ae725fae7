#pragma once

#include <functional>

namespace backend {

// What the backend and accounts layer asks of the application above it, filled by the
// application object; an empty hook does nothing (as with no application object).
struct ShellHooks {
  // Pushes the player's progress to the platform achievements.
  std::function<void()> synchronizeAchievements;

  static ShellHooks& Get();
};

}  // namespace backend
