/*
 * Drives the loading screen: its background picture, loading text, progress bar, version label and
 * user id. Show clears the extras and starts Animate, which loads a background if none is set,
 * plays the clip and only then marks the view visible; Hide runs the same routine, then drops the
 * picture and marks it hidden. The extras are switched on by separate calls, which must come after
 * Show. Parts are reached through references that may be empty, in which case the call does
 * nothing. The version label is built from a bundled JSON resource and the application version.
 */
#include "client/ui/LoadingView.h"

#include <cmath>

#include "client/localization/BuiltInResources.h"
#include "client/backend/DataManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Logger.h"
#include "platform/engine/Preferences.h"

#ifndef BATTLE_APP_VERSION
// Used when the build does not define a version.
#define BATTLE_APP_VERSION "0.0.0"
#endif

namespace client {

VersionSettings& VersionSettings::Instance() {
  // Read once, on the first call, and shared from then on. A missing resource leaves the defaults;
  // malformed JSON, or a field that is not a string, is logged and whatever was read before it is
  // kept.
  static VersionSettings instance = [] {
    VersionSettings settings;
    try {
      if (auto resource = BuiltInResources::Find("VersionSettings")) {
        const auto j = nlohmann::json::parse(*resource);
        settings.BuildNumber = j.value("BuildNumber", "");
        settings.ChangelogVersion = j.value("ChangelogVersion", "");
        settings.SpecialVersionName = j.value("SpecialVersionName", "");
      }
    } catch (const std::exception& e) {
      engine::Logger::LogError(std::string("VersionSettings: ") + e.what());
    }
    return settings;
  }();
  return instance;
}

std::string& VersionSettings::ApplicationVersion() {
  // Returned by reference, so an assignment changes the version for later callers.
  static std::string version = BATTLE_APP_VERSION;
  return version;
}

void LoadingProgressView::OnAnimationEvent(const std::string& function) {
  // With an animator, hiding is finished by this event from the Hide clip and not by Hide itself.
  if (function == "OnHideCompleted") OnHideCompleted();
}

void LoadingProgressView::Show() {
  _isVisible = true;
  Owner()->SetActive(true);
  if (engine::Animator* a = animator.Get()) a->Play("Show", 0);
  // Starts the bar empty, so SetProgressPercentage has to call Show before it writes the fill.
  if (engine::SceneObject* f = fill.Get()) f->localScale.x = 0;
}

void LoadingProgressView::SetProgressPercentage(float value) {
  // Exactly 0 or 100 does not open a hidden bar, so a late final report cannot bring it back.
  if (value > 0 && value < 100 && !_isVisible) Show();
  // A value of 42.5 gives a fill of 0.425 and the text "42 %"; 43.5 gives "44 %".
  if (engine::SceneObject* f = fill.Get()) f->localScale.x = value / 100;
  // nearbyint rounds halves to the even neighbour in the default rounding mode.
  if (engine::Text* t = percentageText.Get()) t->SetText(std::to_string(static_cast<long>(std::nearbyint(value))) + " %");
}

void LoadingProgressView::Hide() {
  if (!_isVisible) return;
  // Cleared before the animation ends, so a second Hide does nothing and new progress can open the
  // bar again.
  _isVisible = false;
  if (engine::Animator* a = animator.Get()) {
    a->Play("Hide", 0);
  } else {
    // Without an animator no event will arrive, so the hide is completed at once.
    OnHideCompleted();
  }
}

void LoadingProgressView::SetProgressTitle(const std::string& text) {
  if (engine::Text* t = titleText.Get()) t->SetText(text);
}

void LoadingProgressView::SetProgressDetail(const std::string& text) {
  if (engine::Text* t = detailText.Get()) t->SetText(text);
}

std::string GameVersionView::VersionText(const VersionSettings& settings, const std::string& applicationVersion) {
  if (!settings.SpecialVersionName.empty()) return settings.SpecialVersionName;
  std::string shown = "v" + applicationVersion;
  if (!settings.BuildNumber.empty()) shown += "." + settings.BuildNumber;
  return shown + settings.Environment;
}

void GameVersionView::Awake() {
  if (engine::Text* t = text.Get()) t->SetText(VersionText(VersionSettings::Instance(), VersionSettings::ApplicationVersion()));
  // The label starts hidden, with its text ready for Show.
  Owner()->SetActive(false);
}

void UserIdView::Awake() {
  if (engine::Button* b = copyTextButton.Get()) b->onClick.AddListener([this] { OnCopyButtonClick(); });
}

void UserIdView::Show() {
  const std::string id = backend::DataManagerBase::GetUserId();
  // Without an id the panel is not opened.
  if (id.empty()) return;
  Owner()->SetActive(true);
  if (engine::Text* t = text.Get()) t->SetText(id);
}

void UserIdView::OnCopyButtonClick() {
  // Copies what the label shows and does not ask for the id again.
  if (const engine::Text* t = text.Get()) engine::Engine::Get().GetDevice().clipboard = t->GetText();
}

float LoadingView::ScreenAspect() {
  const auto& device = engine::Engine::Get().GetDevice();
  // Height over width, so a 1000 by 2000 portrait screen gives 2. A width of 0 gives 0, which any
  // aspect of 0 or more satisfies.
  return device.screenWidth > 0 ? static_cast<float>(device.screenHeight) / static_cast<float>(device.screenWidth) : 0.0f;
}

// The last entry at least as tall as the screen wins, so the list should run from tall to wide for
// the closest fit: with 2.2, 1.8 and 1.3 a screen of 1.78 gets index 1. If none is tall enough the
// first is used, and an empty list gives -1.
int LoadingView::ChooseByAspect(const std::vector<float>& aspects, float screenAspect) {
  if (aspects.empty()) return -1;
  int chosen = 0;
  for (std::size_t i = 0; i < aspects.size(); ++i) {
    if (aspects[i] >= screenAspect) chosen = static_cast<int>(i);
  }
  return chosen;
}

float LoadingView::CoverScale(float screenWidth, float screenHeight, float spriteWidth, float spriteHeight) {
  if (screenWidth <= 0 || screenHeight <= 0 || spriteWidth <= 0 || spriteHeight <= 0) return 1;
  // Compares the two shapes: a 1080 by 2160 screen and a 1080 by 1920 picture give 2 / 1.778 =
  // 1.125. A ratio below 1 is inverted, 0.8 becoming 1.25, so the picture is only ever enlarged,
  // whichever side falls short.
  float r = (screenHeight / screenWidth) / (spriteHeight / spriteWidth);
  if (r < 1) r = 1 / r;
  return r;
}

void LoadingView::Show() {
  if (!Owner()->ActiveSelf()) Owner()->SetActive(true);
  HideText();
  HideProgress();
  HideVersion();
  HideUserId();
  engine::Engine::Get().Routines().Start(this, Animate(true));
}

void LoadingView::Hide() { engine::Engine::Get().Routines().Start(this, Animate(false)); }

engine::Routine LoadingView::Animate(bool show) {
  // The view can be destroyed during a wait, so this reference is tested after each one before any
  // member is touched.
  engine::Ref<LoadingView> self(this);
  // Loaded before the clip plays, so the picture is there from its first frame.
  if (show && image && image->sprite.empty()) co_await LoadImage();
  if (!self) co_return;
  if (engine::Animation* a = anim.Get()) {
    // Our clips carry no curves: played backwards they take the same time as forwards.
    a->speed = 1;
    a->Play();
    while (self && anim && anim->IsPlaying()) co_await engine::NextFrame{};
    if (!self) co_return;
  }
  if (show) {
    state = EState::Visible;
    co_return;
  }
  // An empty sprite is what makes the next Show load a background again.
  if (engine::Image* i = image.Get()) i->sprite.clear();
  const engine::EngineScene* active = engine::Engine::Get().Scenes().ActiveScene();
  const bool startScene = active != nullptr && active->Name() == "StartScene";
  // While StartScene is the active scene the loaded asset stays held; in other scenes it is
  // released here.
  if (!startScene) {
    if (contentCatalog != nullptr && !spriteHandle_.empty()) contentCatalog->Release(spriteHandle_);
    spriteHandle_.clear();
    chosenRef_.clear();
  }
  HideProgress();
  // Set last, once the clip has ended and the picture is gone.
  state = EState::Hidden;
}

engine::Routine LoadingView::LoadImage() {
  engine::Ref<LoadingView> self(this);
  // Keeps the view transparent while the picture loads; the last line restores it whether or not
  // the load succeeded.
  if (engine::CanvasGroup* g = canvasGroup.Get()) g->alpha = 0;
  std::vector<float> aspects;
  // An entry without a numeric aspect still adds a 0, so that the positions here match those in
  // spritesByAspect.
  for (const auto& entry : spritesByAspect) aspects.push_back(entry.is_object() && entry.contains("aspect") && entry["aspect"].is_number() ? entry["aspect"].get<float>() : 0.0f);
  const int chosen = ChooseByAspect(aspects, ScreenAspect());
  if (chosen >= 0 && contentCatalog != nullptr) {
    chosenRef_ = spritesByAspect[static_cast<std::size_t>(chosen)].value("spriteRef", "");
    auto load = contentCatalog->LoadAssetAsync(chosenRef_);
    while (!load->IsDone()) co_await engine::NextFrame{};
    if (!self) co_return;
    if (load->status == engine::ContentOperation::Status::Succeeded && load->asset.is_object()) {
      // Filled only after a successful load, so Animate releases nothing that was never loaded.
      spriteHandle_ = chosenRef_;
      const auto& sprite = load->asset;
      if (engine::Image* i = image.Get()) {
        // The reference itself serves as the sprite name when the asset gives none.
        i->sprite = sprite.value("sprite", chosenRef_);
        const auto& device = engine::Engine::Get().GetDevice();
        const float width = sprite.value("width", 0.0f), height = sprite.value("height", 0.0f);
        // A picture without a size, or a screen of none, keeps its scale.
        if (width > 0 && height > 0 && device.screenWidth > 0 && device.screenHeight > 0) {
          const float r = CoverScale(static_cast<float>(device.screenWidth), static_cast<float>(device.screenHeight), width, height);
          i->Owner()->localScale = {r, r, r};
        }
      }
    } else {
      engine::Logger::LogWarning("LoadingView: background '" + chosenRef_ + "' not loaded: " + load->error);
    }
  }
  if (engine::CanvasGroup* g = canvasGroup.Get()) g->alpha = 1;
}

void LoadingView::ShowText(const std::string& text) {
  // Text and progress bar take turns: this hides the bar, and ShowProgress hides the text.
  if (LoadingProgressView* p = progressView.Get()) p->Hide();
  if (LoadingTextAnimator* t = loadingText.Get()) {
    t->Show();
    t->SetText(text);
  }
}

void LoadingView::HideText() {
  if (LoadingTextAnimator* t = loadingText.Get()) t->Hide();
}

void LoadingView::ShowProgress() {
  HideText();
  if (LoadingProgressView* p = progressView.Get()) p->Show();
}

void LoadingView::HideProgress() {
  if (LoadingProgressView* p = progressView.Get()) p->Hide();
}

void LoadingView::SetProgressTitle(const std::string& text) {
  if (LoadingProgressView* p = progressView.Get()) p->SetProgressTitle(text);
}

void LoadingView::SetProgressDetail(const std::string& text) {
  if (LoadingProgressView* p = progressView.Get()) p->SetProgressDetail(text);
}

void LoadingView::SetProgressPercentage(float value) {
  // May open a hidden bar, but leaves the loading text alone; ShowProgress is the call that swaps
  // the two.
  if (LoadingProgressView* p = progressView.Get()) p->SetProgressPercentage(value);
}

void LoadingView::ShowVersion() {
  if (GameVersionView* v = versionView.Get()) v->Show();
}

void LoadingView::HideVersion() {
  if (GameVersionView* v = versionView.Get()) v->Hide();
}

void LoadingView::ShowUserId() {
  // Opens nothing while there is no user id, so it has to be called again once one is known.
  if (UserIdView* u = userIdView.Get()) u->Show();
}

void LoadingView::HideUserId() {
  if (UserIdView* u = userIdView.Get()) u->Hide();
}

}  // namespace client
