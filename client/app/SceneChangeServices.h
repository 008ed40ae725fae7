#pragma once

#include <string>

#include "platform/engine/Routine.h"

namespace client {

class ILoadingProgress;

// What a scene change asks of the scene data loader; Game finds it through the registry.
class ISceneDataLoad {
 public:
  virtual ~ISceneDataLoad() = default;
  virtual void BeginDataLoad(const std::string& sceneName) = 0;
  [[nodiscard]] virtual bool IsLoadingData() const = 0;
  [[nodiscard]] virtual bool HasErrors() const = 0;
  virtual engine::Routine WaitForDataLoad() = 0;
};

// What a scene change asks of the assets downloader; progress goes to the loading view, when
// one is shown.
class ISceneAssetsDownload {
 public:
  virtual ~ISceneAssetsDownload() = default;
  virtual engine::Routine WaitPendingDownload(ILoadingProgress* progress) = 0;
  virtual engine::Routine CheckDownloadAssets(std::string sceneName, ILoadingProgress* progress) = 0;
};

}  // namespace client
