#pragma once

#include "client/shell/UIView.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// The base of the main menu's pop-ups: scales and fades the content in and out, dims the
// background, animates the close button and tells the hub when it opens and closes. Only one
// of its open and close animations runs at a time: showing stops a running close, hiding a
// running open. A duration of zero or less ends an animation at once.
class MainMenuPopUp : public UIView {
 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  // The content that scales.
  engine::Ref<engine::SceneObject> contentRect;
  // The dimming background; optional.
  engine::Ref<engine::Image> background;
  float timeToOpen = 0.3f;
  float timeToClose = 0.15f;
  float startScale = 0.6f;
  float endScale = 1.0f;
  float backgroundAlpha = 0.85f;
  // Opening disables tab swiping and closing enables it again.
  bool modifiesSwipe = false;
  // The root alpha fades in and out; otherwise the pop-up shows at full alpha at once.
  bool fadeCanvasGroup = false;
  // Opening hides the footer and closing shows it again.
  bool hideFooter = false;
  bool modifySize = true;
  bool ignoreCloseButtonScale = false;

  virtual void ClosePopUp() { Hide(false); }
  virtual void ShowImmediate();
  virtual void Show();
  virtual void Hide(bool immediate);
  virtual void OnExitPressed() { Hide(false); }
  void CloseImmediate() { Hide(true); }

  // Alpha 1 or 0, interactable and raycast blocking as given; nothing for a missing group.
  static void EnableCanvasGroup(bool value, engine::CanvasGroup* group);
  void EnableCloseButton(bool value);
  [[nodiscard]] bool GetShouldScaleCloseButton() const { return _hasClose && !ignoreCloseButtonScale; }
  [[nodiscard]] float HideTime() const { return timeToClose; }
  [[nodiscard]] float GetTimeToOpen() const { return timeToOpen; }
  [[nodiscard]] bool IsVisible() const { return _isVisible; }
  [[nodiscard]] engine::Image* GetBackground() const { return background.Get(); }
  [[nodiscard]] bool IsOpening() const { return openRoutine_.IsRunning(); }
  [[nodiscard]] bool IsClosing() const { return closeRoutine_.IsRunning(); }

 protected:
  // Hooks; empty here.
  virtual void OnAwake() {}
  virtual void BeforeShow() {}
  virtual void BeforeHide() {}
  virtual void OnOpened() {}
  virtual void OnClosedPopUp() {}
  // After each step of the open animation, with its normalised time.
  virtual void onScale(float /*t*/) {}
  virtual void Deinitialize() {}

  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Routine OpenRoutine();
  engine::Routine CloseButtonRoutine();
  engine::Routine CloseRoutine();
  void ApplyOpen(float t);
  void FinishOpen();
  void FinishClose();
  void StopAnimations();
  void SetCloseButtonScale(float scale);
  void SetContentScale(float scale);

  bool _hasClose = false;
  bool _hasBackground = false;
  bool _isVisible = false;
  engine::RoutineHandle openRoutine_;
  engine::RoutineHandle closeButtonRoutine_;
  engine::RoutineHandle closeRoutine_;
  int closeClick_ = 0;
  int backgroundClick_ = 0;
};

}  // namespace client::metagame
