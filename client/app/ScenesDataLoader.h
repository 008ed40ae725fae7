#pragma once

#include <string>
#include <vector>

#include "client/shell/IService.h"
#include "client/app/SceneChangeServices.h"
#include "client/backend/DataManagerUtils.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace client {

// Fetches, during a scene change, the backend data the next scene needs: only the main scene
// has any. Game starts it with BeginDataLoad, waits with WaitForDataLoad and reads HasErrors.
class ScenesDataLoader : public engine::Component, public IService, public ISceneDataLoad {
 public:
  static constexpr const char* MainSceneName = "MainScene";

  void Initialize(IServiceProvider& provider) override;
  void Deinitialize() override {}
  void Tick() override {}

  void BeginDataLoad(const std::string& sceneName) override;
  engine::Routine WaitForDataLoad() override;
  [[nodiscard]] bool IsLoadingData() const override { return _loadingData; }
  [[nodiscard]] bool HasErrors() const override { return _error; }

  void OnLoadStart() { _loadingData = true; }
  void OnLoadEnd() { _loadingData = false; }
  void OnLoadError(const backend::ErrorData&) { _error = true; }

  // The main-menu call set, built afresh on each call: five required loads, and the two
  // leaderboard documents as optional loads in the colosseum while none are cached.
  static std::vector<backend::TaskData> AddMainMenuDataCalls();

 private:
  engine::Routine LoadMainSceneData();

  bool _loadingData = false;
  bool _error = false;
};

}  // namespace client
