/*
 * Turns the catalogue's polled operations into routines that wait frame by frame. DownloadAssets
 * initialises the catalogue, collects keys and checks for updates, then hands over to
 * DownloadAssetsByKeys, which asks for the size, downloads and drives the progress view. The
 * catalogue and the message box are static slots to be set before use; without a catalogue the
 * routines end early. The progress fields describe one running download, so a view swapped in
 * halfway carries on from the fraction last reached.
 */
#include "client/app/ContentDownloadTool.h"

#include <cmath>
#include <cstdio>

#include "client/localization/Localization.h"
#include "client/ui/GenericMessageView.h"
#include "client/ui/LoadingView.h"
#include "platform/engine/Logger.h"

namespace client {

namespace {

const char* StatusText(const engine::ContentOperation& op) {
  switch (op.status) {
    case engine::ContentOperation::Status::Running: return "Running";
    case engine::ContentOperation::Status::Succeeded: return "Succeeded";
    case engine::ContentOperation::Status::Failed: return "Failed";
  }
  return "Failed";
}

// Takes the shared pointer by value, so the routine's own frame keeps the operation alive across
// the waits.
engine::Routine Wait(std::shared_ptr<engine::ContentOperation> op) {
  while (!op->IsDone()) co_await engine::NextFrame{};
}

// Two decimals, ties to even, without trailing zeros ("12.5", "30", "0.07").
std::string Megabytes(double value) {
  // With the default rounding mode 0.125 gives 12.5, then 12 and 0.12, while 0.375 gives 37.5,
  // then 38 and 0.38.
  const double rounded = std::nearbyint(value * 100.0) / 100.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", rounded);
  // The fixed two decimals make the zero stripping stop at the point: "30.00" becomes "30." and
  // then "30", not "3".
  std::string out = text;
  while (!out.empty() && out.back() == '0') out.pop_back();
  if (!out.empty() && out.back() == '.') out.pop_back();
  // A tiny negative value such as -0.001 prints as "-0.00" and is stripped to "-0", so the sign is
  // dropped here.
  return out == "-0" ? "0" : out;
}

}  // namespace

// Notes now whether the view is a component, because a raw pointer can't be asked once its object
// is destroyed.
LoadingProgressRef::LoadingProgressRef(ILoadingProgress* view) : view_(view) {
  if (auto* component = dynamic_cast<engine::Component*>(view)) {
    component_ = component;
    isComponent_ = true;
  }
}

ILoadingProgress* LoadingProgressRef::Get() const {
  // Only component views are noticed when they go; any other view must outlive its use here or be
  // replaced first.
  if (isComponent_ && !component_) return nullptr;
  return view_;
}

ContentVariants& ContentDownloadParams::Variant() {
  static ContentVariants variant = ContentVariants::Retina;
  return variant;
}

std::string& ContentDownloadParams::BuildNumber() {
  static std::string number = "0";
  return number;
}

bool& ContentDownloadParams::IsBuilding() {
  static bool building = false;
  return building;
}

// Returns the slot itself, so callers assign through it. The routines read the pointer once and
// use it across their waits, so the catalogue must outlive them.
engine::ContentCatalog*& ContentDownloadTool::Catalog() {
  static engine::ContentCatalog* catalog = nullptr;
  return catalog;
}

GenericMessageView*& ContentDownloadTool::MessageView() {
  static GenericMessageView* view = nullptr;
  return view;
}

engine::Routine ContentDownloadTool::UpdateCatalogs() {
  engine::ContentCatalog* content = Catalog();
  if (content == nullptr) {
    engine::Logger::LogWarning("ContentDownloadTool: no content catalogue; catalogues not updated");
    co_return;
  }
  auto check = content->CheckForCatalogUpdates();
  co_await Wait(check);
  engine::Logger::Log(std::string("ContentDownloadTool: catalogue check ") + StatusText(*check) + (check->error.empty() ? "" : ": " + check->error));
  // A successful check that lists no catalogues ends here, so the update is not started with an
  // empty list.
  if (check->status != engine::ContentOperation::Status::Succeeded || check->catalogs.empty()) co_return;
  auto update = content->UpdateCatalogs(check->catalogs);
  co_await Wait(update);
  content->Release(update);
  engine::Logger::Log(std::string("ContentDownloadTool: catalogue update ") + StatusText(*update) + (update->error.empty() ? "" : ": " + update->error));
}

std::vector<std::string> ContentDownloadTool::GetKeysByLabels(const std::vector<std::string>& labels) {
  std::vector<std::string> keys;
  engine::ContentCatalog* content = Catalog();
  if (content == nullptr) return keys;
  for (const engine::ResourceLocator* locator : content->ResourceLocators()) {
    for (const auto& label : labels) {
      std::vector<engine::ResourceLocation> found;
      if (!locator->Locate(label, found)) continue;
      for (const auto& location : found) {
        // Only the dependencies listed on the location are added, without following theirs.
        // Locations A and B that both need D give D, A, D, B.
        for (const auto& dependency : location.dependencies) keys.push_back(dependency.primaryKey);
        keys.push_back(location.primaryKey);
      }
    }
  }
  return keys;
}

engine::Routine ContentDownloadTool::DownloadAssets(ILoadingProgress* progressView, std::optional<std::vector<std::string>> labels, Result result) {
  engine::ContentCatalog* content = Catalog();
  if (content == nullptr) {
    engine::Logger::LogError("ContentDownloadTool: no content catalogue");
    if (result) result(false);
    co_return;
  }
  auto init = content->Initialize();
  co_await Wait(init);
  if (init->status != engine::ContentOperation::Status::Succeeded) {
    engine::Logger::LogError("ContentDownloadTool: content initialisation failed: " + init->error);
    if (result) result(false);
    co_return;
  }
  // The keys are taken before the operation is released. No list means every key, while a list
  // that is present but empty gives no keys at all.
  std::vector<std::string> keys = labels ? GetKeysByLabels(*labels) : init->keys;
  content->Release(init);
  auto check = content->CheckForCatalogUpdates();
  co_await Wait(check);
  engine::Logger::Log(std::string("ContentDownloadTool: catalogue check ") + StatusText(*check) + (check->error.empty() ? "" : ": " + check->error));
  // The check is only a gate here: without success the answer is false, and catalogues it may list
  // are left to UpdateCatalogs.
  if (check->status != engine::ContentOperation::Status::Succeeded) {
    if (result) result(false);
    co_return;
  }
  content->Release(check);
  content->CleanBundleCacheAsync();
  co_await DownloadAssetsByKeys(progressView, std::move(keys), std::move(result));
}

engine::Routine ContentDownloadTool::DownloadAssetsByKeys(ILoadingProgress* progressView, std::vector<std::string> keys, Result result) {
  _progressView = LoadingProgressRef(progressView);
  engine::ContentCatalog* content = Catalog();
  if (content == nullptr) {
    if (result) result(false);
    co_return;
  }
  auto size = content->GetDownloadSizeAsync(keys);
  co_await Wait(size);
  if (size->status != engine::ContentOperation::Status::Succeeded) {
    engine::Logger::LogError("ContentDownloadTool: download size failed: " + size->error);
    if (result) result(false);
    co_return;
  }
  const std::int64_t bytes = size->totalBytes;
  content->Release(size);
  engine::Logger::Log("ContentDownloadTool: download size " + Megabytes(BToKb(bytes)) + " KB");
  // Nothing to fetch counts as success; the view is not shown and the localisation is not
  // reloaded.
  if (bytes <= 0) {
    if (result) result(true);
    co_return;
  }
  // Must be set before ShowProgressView, which builds its first text from the total and the base.
  // Otherwise a second download would start from the first one's fraction.
  _currentProgress = 0;
  _baseProgress = 0;
  _totalMb = static_cast<float>(BToMb(bytes));
  ShowProgressView();
  auto download = content->DownloadDependenciesAsync(keys);
  // Every frame while it runs, and once more when done, so the view ends on the full size.
  while (true) {
    UpdateProgressView(download->PercentComplete());
    if (download->IsDone()) break;
    co_await engine::NextFrame{};
  }
  // Hidden before the status is looked at, so the view also goes after a failed download.
  HideProgressView();
  if (download->status != engine::ContentOperation::Status::Succeeded) {
    engine::Logger::LogError("ContentDownloadTool: download failed: " + download->error);
    if (result) result(false);
    co_return;
  }
  content->Release(download);
  // Runs after this tool's first successful download that had something to fetch. The result is
  // reported afterwards, so a caller told true finds the reload ended.
  if (_reloadLocalization) co_await Localization::Init(true);
  _reloadLocalization = false;
  if (result) result(true);
}

void ContentDownloadTool::SetProgressView(ILoadingProgress* view) {
  _progressView = LoadingProgressRef(view);
  if (view == nullptr) return;
  // The fraction reached becomes the new view's zero point. This must precede ShowProgressView,
  // which shows only the size that remains.
  _baseProgress = _currentProgress;
  ShowProgressView();
}

void ContentDownloadTool::ShowProgressView() {
  ILoadingProgress* view = _progressView.Get();
  if (view == nullptr) return;
  view->ShowProgress();
  view->SetProgressTitle(Localization::GetLocalizedString("DOWNLOADING"));
  view->SetProgressDetail(ToDownloadProgress(0, _totalMb * (1.0f - _baseProgress)));
}

void ContentDownloadTool::HideProgressView() {
  if (ILoadingProgress* view = _progressView.Get()) view->HideProgress();
}

void ContentDownloadTool::UpdateProgressView(float done) {
  // Rescales to the part left when the view was attached. With base 0.4, done 0.7 and 30 MB in
  // total, the view shows 50 % and "9Mb / 18Mb". A base of 1 would divide by zero, so it shows 100
  // %.
  const float shown = _baseProgress < 1.0f ? (done - _baseProgress) / (1.0f - _baseProgress) : 1.0f;
  // Stored before the view check, so progress is followed even with no view and a later
  // SetProgressView starts from the right fraction.
  _currentProgress = done;
  ILoadingProgress* view = _progressView.Get();
  if (view == nullptr) return;
  view->SetProgressPercentage(shown * 100.0f);
  view->SetProgressDetail(ToDownloadProgress(shown, _totalMb * (1.0f - _baseProgress)));
}

engine::Routine ContentDownloadTool::ShowDownloadError(GenericMessageView*) {
  // Cleared first, because a press from an earlier error would end the wait below at once.
  _retryDownload = false;
  GenericMessageView* box = MessageView();
  engine::Ref<GenericMessageView> boxRef(box);
  if (box == nullptr || !boxRef) {
    // Without the shared box the caller still retries, after a pause.
    engine::Logger::LogError("ContentDownloadTool: no message view for the download error; retrying in 2 s");
    engine::WaitForSecondsRealtime pause(2.0f);
    co_await &pause;
    co_return;
  }
  // The press only sets the flag that the loop below polls. The callback captures this, so the
  // tool must live as long as the button can be pressed.
  box->Show("ERROR_DOWNLOADING_CONTENT_TITLE", "ERROR_DOWNLOADING_CONTENT_DESCRIPTION", "BUTTON_RETRY",
            [this](GenericMessageView& view) {
              _retryDownload = true;
              view.Hide();
            },
            false, false);
  while (!_retryDownload) {
    // A box destroyed while shown can no longer be pressed: retry as without one.
    if (!boxRef) break;
    co_await engine::NextFrame{};
  }
  // Both ways out of the loop, the press and the destroyed box, take this pause.
  engine::WaitForSeconds pause(0.2f);
  co_await &pause;
}

std::string ContentDownloadTool::ToDownloadProgress(float fraction, float totalMb) {
  return Megabytes(static_cast<double>(fraction) * static_cast<double>(totalMb)) + "Mb / " + Megabytes(static_cast<double>(totalMb)) + "Mb";
}

}  // namespace client
