#pragma once

#include <functional>
#include <string>

#include "platform/engine/Animator.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// A tooltip pop-up shown and hidden through its animator's "show" flag, and through its canvas
// group when it has one (clips here drive no properties); while hidden it takes no room in its
// layout.
class TooltipPopUp : public engine::Component {
 public:
  static constexpr const char* SHOW_ANIMATION = "show";

  engine::Ref<engine::Image> background;
  engine::Ref<engine::Image> pico;
  engine::Ref<engine::Image> picoBack;
  engine::Ref<engine::Text> textContent;
  engine::Ref<engine::SceneObject> Content;
  engine::Ref<engine::Image> tooltipImage;
  engine::Ref<engine::Button> tooltipButton;
  engine::Ref<engine::LayoutElement> _layoutElement;
  engine::Ref<engine::Image> alertIcon;
  engine::Ref<engine::Animator> _animator;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  bool IsOpen = false;

  void Initialize();
  // `text` is a localisation key; `bkImage` (a sprite) replaces the background's when given.
  void Show(const std::string& text, const std::string& bkImage = {});
  void Show();
  void Hide();
  void ShouldShow(bool value);
  void Reset();
  void ConfigureTooltipPressed(std::function<void()> action);
  void SetAnimatorBool(const std::string& parameter, bool value);
  void SetImageSprite(const std::string& sprite);
  [[nodiscard]] engine::SceneObject* GetContent() const { return Content.Get(); }
  [[nodiscard]] bool HasImage() const { return _hasImage; }

 protected:
  void Awake() override;

 private:
  void Setup(float picoBackFactor);
  void ShowGroup(bool shown);
  bool _hasImage = false;
  bool _hasAlertIcon = false;
};

}  // namespace client
