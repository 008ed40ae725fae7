/*
 * Shows and hides a tooltip by changing its animator flag, canvas group, alert icon and layout
 * element together. Setup must run first, from Awake or Initialize, because it finds the animator
 * and records which optional images exist; Show and Hide rely on those results. Show and Hide
 * mirror each other, so a part added to one needs its counterpart in the other.
 */
#include "client/ui/TooltipPopUp.h"

#include "client/localization/Localization.h"

namespace client {

void TooltipPopUp::Awake() {
  // An animator found by an earlier Initialize ends this here, so the arrow scale set with factor
  // 1 is not replaced by 1.5.
  if (_animator) return;
  Setup(1.5f);
}

void TooltipPopUp::Initialize() { Setup(1); }

void TooltipPopUp::Setup(float picoBackFactor) {
  _animator = GetComponent<engine::Animator>();
  _hasImage = static_cast<bool>(tooltipImage);
  _hasAlertIcon = static_cast<bool>(alertIcon);
  if (_hasAlertIcon) alertIcon->Owner()->SetActive(false);
  // Computed from pico and not from picoBack's own scale, so repeated set-up does not accumulate:
  // a pico scale of 2 with factor 1.5 gives 3 each time.
  if (pico && picoBack) picoBack->Owner()->localScale = pico->Owner()->localScale * picoBackFactor;
}

void TooltipPopUp::Show(const std::string& text, const std::string& bkImage) {
  if (textContent) textContent->SetText(Localization::GetLocalizedString(text));
  // An empty bkImage keeps the current sprite, including one set by an earlier Show.
  if (!bkImage.empty() && background) background->sprite = bkImage;
  Show();
}

void TooltipPopUp::Show() {
  SetAnimatorBool(SHOW_ANIMATION, true);
  ShowGroup(true);
  if (_hasAlertIcon && alertIcon) alertIcon->Owner()->SetActive(true);
  IsOpen = true;
  if (_layoutElement) _layoutElement->ignoreLayout = false;
}

void TooltipPopUp::Hide() {
  SetAnimatorBool(SHOW_ANIMATION, false);
  ShowGroup(false);
  if (_hasAlertIcon && alertIcon) alertIcon->Owner()->SetActive(false);
  IsOpen = false;
  if (_layoutElement) _layoutElement->ignoreLayout = true;
}

void TooltipPopUp::ShowGroup(bool shown) {
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = shown ? 1 : 0;
    group->interactable = group->blocksRaycasts = shown;
  }
}

void TooltipPopUp::ShouldShow(bool value) {
  if (value) {
    Show();
  } else {
    Hide();
  }
}

void TooltipPopUp::Reset() {
  Hide();
  // Hide has already cleared the show flag, so the default state starts with it false.
  if (engine::Animator* a = _animator.Get(); a != nullptr && a->HasState(a->defaultState)) a->Play(a->defaultState);
  IsOpen = false;
}

void TooltipPopUp::ConfigureTooltipPressed(std::function<void()> action) {
  if (!tooltipButton) return;
  // Replaces whatever was bound before, so configuring twice still runs one action per press.
  tooltipButton->onClick.RemoveAllListeners();
  tooltipButton->onClick.AddListener(std::move(action));
}

void TooltipPopUp::SetAnimatorBool(const std::string& parameter, bool value) {
  if (engine::Animator* a = _animator.Get()) a->SetBool(parameter, value);
}

void TooltipPopUp::SetImageSprite(const std::string& sprite) {
  if (tooltipImage) tooltipImage->sprite = sprite;
}

}  // namespace client
