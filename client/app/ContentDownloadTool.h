#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/ContentCatalog.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace client {

class ILoadingProgress;
class GenericMessageView;

// A progress view that may be a component: a destroyed one reads as none.
class LoadingProgressRef {
 public:
  LoadingProgressRef() = default;
  LoadingProgressRef(ILoadingProgress* view);  // NOLINT: converts
  [[nodiscard]] ILoadingProgress* Get() const;

 private:
  ILoadingProgress* view_ = nullptr;
  engine::Ref<engine::Component> component_;
  bool isComponent_ = false;
};

enum class ContentVariants : std::int32_t { Retina = 0, HD = 1, Test = 2 };

// The build-wide content variant; the catalogue does not read it (one variant is packed).
struct ContentDownloadParams {
  static ContentVariants& Variant();
  static std::string& BuildNumber();
  static bool& IsBuilding();
};

// Brings content onto the device: catalogue updates at start-up, and downloads of what a label
// list (or the whole catalogue) needs with progress in megabytes. Operations are routines that
// the caller runs to their end; results arrive through a callback.
class ContentDownloadTool {
 public:
  using Result = std::function<void(bool)>;

  // Settings: the catalogue every tool downloads through, and the shared message box that
  // ShowDownloadError shows (the application object's); main.cpp and Game set them.
  static engine::ContentCatalog*& Catalog();
  static GenericMessageView*& MessageView();

  static engine::Routine UpdateCatalogs();
  // No labels: every key of the catalogue.
  engine::Routine DownloadAssets(ILoadingProgress* progressView, std::optional<std::vector<std::string>> labels, Result result);
  engine::Routine DownloadAssetsByKeys(ILoadingProgress* progressView, std::vector<std::string> keys, Result result);
  // For every locator and label in order: each found location's dependencies' primary keys,
  // then its own; duplicates kept.
  [[nodiscard]] static std::vector<std::string> GetKeysByLabels(const std::vector<std::string>& labels);
  // The new view counts the rest of the running download from 0 %; none shows it nowhere.
  void SetProgressView(ILoadingProgress* view);
  // Shows the download error with a retry button and ends 0.2 s after the press.
  engine::Routine ShowDownloadError(GenericMessageView* messageView = nullptr);

  // "{0}Mb / {1}Mb", each rounded to 2 decimals (ties to even), without trailing zeros.
  [[nodiscard]] static std::string ToDownloadProgress(float fraction, float totalMb);
  [[nodiscard]] static double BToKb(std::int64_t bytes) { return static_cast<double>(bytes) / 1000.0; }
  [[nodiscard]] static double BToMb(std::int64_t bytes) { return static_cast<double>(bytes) / 1000000.0; }

  [[nodiscard]] bool ReloadsLocalization() const { return _reloadLocalization; }
  [[nodiscard]] float CurrentProgress() const { return _currentProgress; }

 private:
  void ShowProgressView();
  void HideProgressView();
  void UpdateProgressView(float done);

  LoadingProgressRef _progressView;
  bool _retryDownload = false;
  bool _reloadLocalization = true;
  float _totalMb = 0;
  float _currentProgress = 0;  // fraction of the whole running download done when last shown
  float _baseProgress = 0;
};

}  // namespace client
