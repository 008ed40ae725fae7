#pragma once

#include <functional>

#include "client/shell/IService.h"

namespace client {

class AnalyticsDataCollector;
class GenericLoadingView;
class GenericMessageView;
class GenericSlowConnectionView;
class InternetConnection;
class MatchManager;
class Scene;

// Where the backend and accounts layer finds the application's parts; each is looked up when a
// hook runs, and an absent one (null) is skipped: no view shown, connected, no scene.
struct BackendShell {
  std::function<GenericMessageView*()> messageView;
  std::function<GenericLoadingView*()> loadingView;
  std::function<GenericSlowConnectionView*()> slowConnectionView;
  std::function<IServiceProvider*()> services;
  std::function<InternetConnection*()> connection;
  std::function<MatchManager*()> matchManager;
  std::function<AnalyticsDataCollector*()> analyticsDataCollector;
  std::function<Scene*()> currentScene;
  std::function<void()> quit;
};

// Fills backend::ShellHooks over `shell` (the achievements push is left as it is).
void InstallBackendHooks(BackendShell shell);
// Empties them again, the achievements push included.
void RemoveBackendHooks();

}  // namespace client
