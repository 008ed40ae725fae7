#pragma once

#include <functional>
#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// Shows or hides a button without deactivating it; a hidden one lets its layout close the gap.
class CustomButton : public engine::Component {
 public:
  engine::Ref<engine::CanvasGroup> canvasGroup;
  engine::Ref<engine::Button> button;
  engine::Ref<engine::LayoutElement> layoutElement;

  void ShouldEnable(bool value);
  void ShowButton();
  void HideButton();
  [[nodiscard]] engine::Button* GetButton() const { return button.Get(); }
};

// A main-menu button that enters and leaves through the animator flags "Start" and "Hide".
class CustomMainMenuButton : public engine::Component {
 public:
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Animator> animator;

  void Show();
  // Not interactable while it leaves; the object stays active.
  void Hide();
  void AddListener(std::function<void()> action);
  void RemoveAllListeners();
  // Target of the hide animation's end event; nothing to do.
  void OnHideCompleted() {}
};

// Plays a press sound whenever the button on the same object is clicked while interactable.
class UISFXButton : public engine::Component {
 public:
  static constexpr const char* DefaultSfx = "UI_Button_Common";
  std::string customSfxOnPress = DefaultSfx;

  void PlaySfxPress();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::Button* btn_ = nullptr;
  int listener_ = 0;
};

}  // namespace client
