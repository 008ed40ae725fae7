#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/app/ContentDownloadTool.h"
#include "client/shell/IService.h"
#include "client/app/SceneChangeServices.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace client {

class ILoadingProgress;

// What the downloader reads of the stages manager: at Initialize the downloader reads the
// services' StagesManager through it, unless it was given one with UseStages.
class IStagesProgress {
 public:
  virtual ~IStagesProgress() = default;
  [[nodiscard]] virtual bool IsTutorialCompleted() const = 0;
  // The arenas have finished loading.
  [[nodiscard]] virtual bool IsLoaded() const = 0;
  // The current arena's download labels; none when there is no current arena.
  [[nodiscard]] virtual std::optional<std::vector<std::string>> CurrentArenaDownloadLabels() const = 0;
  // The current arena is not the first (training) one.
  [[nodiscard]] virtual bool IsTrainingArenaCompleted() const = 0;
  [[nodiscard]] virtual bool IsFirstTimeFlowCompleted() const = 0;
};

// Decides which content a scene needs and downloads it with its own tool, one download at a
// time; a download with a view is retried behind the error message until it succeeds.
class AssetsDownloader : public engine::Component, public IService, public ISceneAssetsDownload {
 public:
  static constexpr const char* LabelCommon = "DL_Common";
  static constexpr const char* LabelMetagame = "DL_Metagame";
  static constexpr const char* LabelTraining = "DL_Training";

  void Initialize(IServiceProvider& provider) override;
  void Deinitialize() override { _labels.clear(); }
  void Tick() override {}
  void UseStages(const IStagesProgress* stages) { _stages = stages; }

  engine::Routine CheckDownloadAssets(std::string sceneName, ILoadingProgress* view) override;
  engine::Routine WaitPendingDownload(ILoadingProgress* view) override;
  // No labels: the whole catalogue.
  engine::Routine DownloadAssets(ILoadingProgress* view, std::optional<std::vector<std::string>> labels);

  [[nodiscard]] bool IsDownloading() const { return _downloading; }
  [[nodiscard]] const std::vector<std::string>& Labels() const { return _labels; }
  [[nodiscard]] ContentDownloadTool& Helper() { return _helper; }

 private:
  ContentDownloadTool _helper;
  std::vector<std::string> _labels;
  bool _downloading = false;
  const IStagesProgress* _stages = nullptr;
  std::unique_ptr<IStagesProgress> _servicesStages;
};

}  // namespace client
