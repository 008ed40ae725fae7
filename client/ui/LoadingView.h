#pragma once

#include <string>
#include <vector>

#include "client/shell/UIView.h"
#include "client/ui/VersionSettings.h"
#include "client/ui/Fades.h"
#include "platform/engine/Animator.h"
#include "platform/engine/ContentCatalog.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// What downloads report their progress to; percentages run from 0 to 100.
class ILoadingProgress {
 public:
  virtual ~ILoadingProgress() = default;
  virtual void ShowProgress() = 0;
  virtual void SetProgressTitle(const std::string& text) = 0;
  virtual void SetProgressDetail(const std::string& text) = 0;
  virtual void SetProgressPercentage(float value) = 0;
  virtual void HideProgress() = 0;
  virtual void ShowText(const std::string& text) = 0;
  virtual void HideText() = 0;
};

class LoadingProgressView : public engine::Component, public engine::IAnimationEventReceiver {
 public:
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::SceneObject> fill;
  engine::Ref<engine::Text> percentageText, titleText, detailText;

  void Show();
  // Shows a hidden bar only for 0 < value < 100; the text rounds to the nearest whole percent,
  // ties to even (12.5 shows 12).
  void SetProgressPercentage(float value);
  void Hide();
  void OnHideCompleted() { Owner()->SetActive(false); }
  void SetProgressTitle(const std::string& text);
  void SetProgressDetail(const std::string& text);
  [[nodiscard]] bool IsVisible() const { return _isVisible; }
  void OnAnimationEvent(const std::string& function) override;

 private:
  bool _isVisible = false;
};

class GameVersionView : public engine::Component {
 public:
  engine::Ref<engine::Text> text;
  [[nodiscard]] static std::string VersionText(const VersionSettings& settings, const std::string& applicationVersion);
  void Show() { Owner()->SetActive(true); }
  void Hide() { Owner()->SetActive(false); }

 protected:
  void Awake() override;
};

class UserIdView : public engine::Component {
 public:
  engine::Ref<engine::Text> text;
  engine::Ref<engine::Button> copyTextButton;
  // An unknown (empty) id leaves the view as it was.
  void Show();
  void Hide() { Owner()->SetActive(false); }
  // Only the shown id goes to the clipboard.
  void OnCopyButtonClick();

 protected:
  void Awake() override;
};

// The full-screen loading view: a background chosen for the screen's shape, the status line,
// the download bar, the version and the user id.
class LoadingView : public UIView, public ILoadingProgress {
 public:
  enum class EState : int { None = 0, AnimIn = 1, Visible = 2, AnimOut = 3, Hidden = 4 };

  // [{"aspect": height / width, "spriteRef": content address of a sprite asset}, ...]; a sprite
  // asset is {"sprite": name, "width": w, "height": h}.
  nlohmann::json spritesByAspect = nlohmann::json::array();
  engine::Ref<engine::Animation> anim;
  engine::Ref<engine::Image> image;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<LoadingProgressView> progressView;
  engine::Ref<LoadingTextAnimator> loadingText;
  engine::Ref<GameVersionView> versionView;
  engine::Ref<UserIdView> userIdView;
  // Where the background pictures are loaded from; none leaves the image empty.
  engine::ContentCatalog* contentCatalog = nullptr;

  void ShowProgress() override;
  void SetProgressTitle(const std::string& text) override;
  void SetProgressDetail(const std::string& text) override;
  void SetProgressPercentage(float value) override;
  void HideProgress() override;
  void ShowText(const std::string& text) override;
  void HideText() override;
  [[nodiscard]] virtual bool FullyVisible() const { return state == EState::Visible; }
  [[nodiscard]] virtual bool FullyHidden() const { return state == EState::Hidden; }
  virtual void Show();
  virtual void Hide();
  void ShowVersion();
  void HideVersion();
  void ShowUserId();
  void HideUserId();
  [[nodiscard]] LoadingTextAnimator* GetLoadingText() const { return loadingText.Get(); }
  [[nodiscard]] static float ScreenAspect();
  // The candidate for a screen shape: the first entry, replaced by every later entry whose
  // aspect is at least the screen's (so the last such entry wins). -1 when there is none.
  [[nodiscard]] static int ChooseByAspect(const std::vector<float>& aspects, float screenAspect);
  // The uniform scale that makes a picture cover the screen; 1 when either size is 0.
  [[nodiscard]] static float CoverScale(float screenWidth, float screenHeight, float spriteWidth, float spriteHeight);

  EState state = EState::None;

 private:
  engine::Routine Animate(bool show);
  engine::Routine LoadImage();
  std::string spriteHandle_;
  std::string chosenRef_;
};

// Adds the UI toolkit's components to the engine's component registry; safe to call again.
void RegisterUiComponents();

}  // namespace client
