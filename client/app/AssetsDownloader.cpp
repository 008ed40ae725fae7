#include "client/app/AssetsDownloader.h"

#include "client/ui/LoadingView.h"

namespace client {

void AssetsDownloader::Initialize(IServiceProvider& provider) {
  if (_stages == nullptr) _stages = provider.GetService<IStagesProgress>();
}

engine::Routine AssetsDownloader::CheckDownloadAssets(std::string sceneName, ILoadingProgress* view) {
  _labels.clear();
  bool wholeCatalog = false;
  const bool tutorialCompleted = _stages != nullptr && _stages->IsTutorialCompleted();
  const bool stagesLoaded = _stages != nullptr && _stages->IsLoaded();
  if (sceneName == "StartScene") {
    _labels.emplace_back(LabelCommon);
    _labels.emplace_back(tutorialCompleted ? LabelMetagame : LabelTraining);
  }
  if (sceneName == "GameScene") {
    _labels.emplace_back(LabelMetagame);
    wholeCatalog = stagesLoaded && _stages->IsTrainingArenaCompleted();
  }
  if ((sceneName == "MainScene" || sceneName == "StartScene") && stagesLoaded) {
    if (auto arenaLabels = _stages->CurrentArenaDownloadLabels()) _labels.insert(_labels.end(), arenaLabels->begin(), arenaLabels->end());
    if (_stages->IsFirstTimeFlowCompleted() || wholeCatalog) {
      co_await DownloadAssets(view, std::nullopt);
      co_return;
    }
  }
  if (wholeCatalog) {
    co_await DownloadAssets(view, std::nullopt);
  } else if (!_labels.empty()) {
    co_await DownloadAssets(view, _labels);
  }
}

engine::Routine AssetsDownloader::WaitPendingDownload(ILoadingProgress* view) {
  if (_downloading) _helper.SetProgressView(view);
  while (_downloading) co_await engine::NextFrame{};
}

engine::Routine AssetsDownloader::DownloadAssets(ILoadingProgress* view, std::optional<std::vector<std::string>> labels) {
  _downloading = true;
  const LoadingProgressRef started(view);
  while (true) {
    bool completed = false;
    co_await _helper.DownloadAssets(view, labels, [&completed](bool result) { completed = result; });
    // Without a view the result is not looked at: a background download that failed is dropped.
    if (view == nullptr) break;
    if (ILoadingProgress* shown = started.Get()) shown->HideProgress();
    if (completed) break;
    co_await _helper.ShowDownloadError();
  }
  _downloading = false;
}

}  // namespace client
