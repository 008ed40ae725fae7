/*
 * Works out which download labels a scene needs from the player's progress, then fetches them
 * through the download tool. Progress is read through IStagesProgress, so the same decisions work
 * over the real StagesManager or over a reader handed in earlier. CheckDownloadAssets picks the
 * labels and awaits DownloadAssets, whose _downloading flag is what WaitPendingDownload polls.
 */
#include "client/app/AssetsDownloader.h"

#include "client/session/StagesManager.h"
#include "client/ui/LoadingView.h"

namespace client {
namespace {

// With no manager behind stages_ the flags read false and there is no current arena, so the
// downloader treats the player as one who has not started.
class StagesManagerProgress final : public IStagesProgress {
 public:
  explicit StagesManagerProgress(StagesManager* stages) : stages_(stages) {}
  [[nodiscard]] bool IsTutorialCompleted() const override { return stages_ && stages_->IsTutorialCompleted(); }
  [[nodiscard]] bool IsLoaded() const override { return stages_ && stages_->InitCompleted(); }
  [[nodiscard]] std::optional<std::vector<std::string>> CurrentArenaDownloadLabels() const override {
    const Arena* current = stages_ ? stages_->GetCurrentArena() : nullptr;
    if (current == nullptr) return std::nullopt;
    return current->downloadLabels;
  }
  [[nodiscard]] bool IsTrainingArenaCompleted() const override { return stages_ && stages_->IsTrainingArenaCompleted(); }
  [[nodiscard]] bool IsFirstTimeFlowCompleted() const override { return stages_ && stages_->FTUECompleted(); }

 private:
  engine::Ref<StagesManager> stages_;
};

}  // namespace

void AssetsDownloader::Initialize(IServiceProvider& provider) {
  // A reader that is already set is kept, so UseStages has to come before Initialize to take the
  // place of the services' manager.
  if (_stages != nullptr) return;
  if (auto* stages = provider.GetService<StagesManager>()) {
    _servicesStages = std::make_unique<StagesManagerProgress>(stages);
    _stages = _servicesStages.get();
  }
}

// For example, StartScene before the tutorial is done asks for DL_Common and DL_Training, plus the
// current arena's labels once the stages are loaded. MainScene adds no labels of its own, so with
// unloaded stages nothing is downloaded.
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
  // A download begun without a view gets one here, so its remaining progress can be seen. With
  // nothing running the view is left alone.
  if (_downloading) _helper.SetProgressView(view);
  while (_downloading) co_await engine::NextFrame{};
}

engine::Routine AssetsDownloader::DownloadAssets(ILoadingProgress* view, std::optional<std::vector<std::string>> labels) {
  _downloading = true;
  const LoadingProgressRef started(view);
  while (true) {
    bool completed = false;
    // completed lives in the coroutine frame, so the callback's reference to it stays valid while
    // this await is suspended.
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
