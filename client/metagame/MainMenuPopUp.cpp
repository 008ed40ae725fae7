/*
 * Opens and closes a menu pop-up by running coroutines that scale the content, fade the alphas and
 * pop in the close button. Show and Hide set the input flags and stop the running animations
 * first, then start their own coroutine or, under an inactive parent, go straight to the end
 * state. FinishOpen and FinishClose hold those end states and call the OnOpened and OnClosedPopUp
 * hooks. The three routine handles are the shared state that keeps the animations from
 * overlapping.
 */
#include "client/metagame/MainMenuPopUp.h"

#include <algorithm>

#include "client/metagame/MenuRoutines.h"
#include "client/metagame/MetagameEvents.h"
#include "client/shell/Mathfx.h"

namespace client::metagame {

namespace {

engine::Vector3 Uniform(float scale) { return {scale, scale, scale}; }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void MainMenuPopUp::Awake() {
  EnableCanvasGroup(false, canvasGroup.Get());
  OnAwake();
  if (engine::Button* close = closeButton.Get()) {
    _hasClose = true;
    closeClick_ = close->onClick.AddListener([this] { ClosePopUp(); });
  }
  if (engine::Button* back = backgroundButton.Get()) backgroundClick_ = back->onClick.AddListener([this] { ClosePopUp(); });
  _hasBackground = background.Get() != nullptr;
}

void MainMenuPopUp::OnDestroy() {
  Deinitialize();
  StopAnimations();
  if (engine::Button* close = closeButton.Get()) close->onClick.RemoveListener(closeClick_);
  if (engine::Button* back = backgroundButton.Get()) back->onClick.RemoveListener(backgroundClick_);
}

void MainMenuPopUp::EnableCanvasGroup(bool value, engine::CanvasGroup* group) {
  if (group == nullptr) return;
  group->alpha = value ? 1.0f : 0.0f;
  group->interactable = value;
  group->blocksRaycasts = value;
}

void MainMenuPopUp::EnableCloseButton(bool value) {
  if (engine::Button* close = closeButton.Get()) close->Owner()->SetActive(value);
}

void MainMenuPopUp::SetCloseButtonScale(float scale) {
  // _hasClose is set in Awake, so before that, or without a close button, this changes nothing.
  if (!GetShouldScaleCloseButton()) return;
  if (engine::Button* close = closeButton.Get()) close->Owner()->localScale = Uniform(scale);
}

void MainMenuPopUp::SetContentScale(float scale) {
  if (engine::SceneObject* content = contentRect.Get()) content->localScale = Uniform(scale);
}

void MainMenuPopUp::StopAnimations() {
  StopRunning(openRoutine_);
  StopRunning(closeButtonRoutine_);
  StopRunning(closeRoutine_);
}

void MainMenuPopUp::Show() {
  Owner()->SetActive(true);
  BeforeShow();
  _isVisible = true;
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->alpha = 0;
    if (!fadeCanvasGroup) group->alpha = 1;
    group->interactable = true;
    group->blocksRaycasts = true;
  }
  SetCloseButtonScale(0);
  if (engine::Image* image = background.Get()) image->color.a = 0;
  StopAnimations();
  if (IsActiveAndEnabled()) {
    openRoutine_ = StartOn(*this, OpenRoutine());
  } else {
    // Under an inactive parent nothing animates: the pop-up is shown as the animation ends it.
    SetCloseButtonScale(1);
    FinishOpen();
  }
  // Emitted when the opening starts, not when it ends; OnOpened marks the end.
  MetagameEvents::Instance()->EventMainMenuPopupOpen.Emit(this);
}

// Jumps to the open state without the BeforeShow and OnOpened hooks and without the open event,
// which belong to Show.
void MainMenuPopUp::ShowImmediate() {
  Owner()->SetActive(true);
  StopAnimations();
  _isVisible = true;
  EnableCanvasGroup(true, canvasGroup.Get());
  SetCloseButtonScale(1);
  if (modifySize) SetContentScale(endScale);
  if (engine::Image* image = background.Get()) image->color.a = backgroundAlpha;
}

void MainMenuPopUp::Hide(bool immediate) {
  BeforeHide();
  _isVisible = false;
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    group->interactable = false;
    group->blocksRaycasts = false;
  }
  StopAnimations();
  // The immediate path sets the closed look itself and does not call OnClosedPopUp; that hook runs
  // from FinishClose only. The close event is emitted either way.
  if (immediate) {
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 0;
    if (modifySize) SetContentScale(0);
    SetCloseButtonScale(0);
  } else if (IsActiveAndEnabled()) {
    closeRoutine_ = StartOn(*this, CloseRoutine());
  } else {
    FinishClose();
  }
  MetagameEvents::Instance()->EventMainMenuPopupClose.Emit(this);
}

void MainMenuPopUp::ApplyOpen(float t) {
  if (modifySize) {
    if (engine::SceneObject* content = contentRect.Get()) content->localScale = Mathfx::Berp(Uniform(startScale), Uniform(endScale), t);
  }
  // The doubled time brings the dimming to full halfway through: with backgroundAlpha 0.85, t =
  // 0.25 gives 0.425, and from t = 0.5 on it stays at 0.85.
  if (engine::Image* image = background.Get()) image->color.a = backgroundAlpha * Clamp01(2 * t);
  if (fadeCanvasGroup) {
    if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = Clamp01(2 * t);
  }
  onScale(t);
}

void MainMenuPopUp::FinishOpen() {
  SetContentScale(endScale);
  if (engine::Image* image = background.Get()) image->color.a = backgroundAlpha;
  if (engine::CanvasGroup* group = canvasGroup.Get()) {
    if (fadeCanvasGroup) group->alpha = 1;
    group->interactable = true;
    group->blocksRaycasts = true;
  }
  OnOpened();
}

void MainMenuPopUp::FinishClose() {
  if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = 0;
  if (modifySize) SetContentScale(0);
  SetCloseButtonScale(0);
  OnClosedPopUp();
}

engine::Routine MainMenuPopUp::CloseButtonRoutine() {
  // The button starts half an opening late and then takes a full timeToOpen: at 0.3 seconds it
  // waits 0.15 and finishes about 0.45 seconds after the start, later than the content.
  engine::WaitForSeconds wait(timeToOpen * 0.5f);
  co_await &wait;
  float t2 = 0;
  if (timeToOpen > 0) {
    // previous holds the time before the step, so the loop also draws the first step past 1 and
    // then ends. The exact scale of 1 is set after it.
    for (float previous = 0; previous <= 1; previous = t2) {
      t2 += UnscaledDelta() / timeToOpen;
      SetCloseButtonScale(Mathfx::Berp(0.0f, 1.0f, t2));
      co_await engine::NextFrame{};
    }
  }
  SetCloseButtonScale(1);
  closeButtonRoutine_ = {};
}

engine::Routine MainMenuPopUp::OpenRoutine() {
  if (GetShouldScaleCloseButton()) closeButtonRoutine_ = StartOn(*this, CloseButtonRoutine());
  float elapsed = 0;
  for (float t = 0; t <= 1;) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, timeToOpen);
    // With no duration the loop is left before ApplyOpen, so onScale is not called. With one, the
    // last step passes a t above 1, which onScale overrides must accept.
    if (t > 1 && timeToOpen <= 0) break;
    ApplyOpen(t);
    co_await engine::NextFrame{};
  }
  FinishOpen();
  openRoutine_ = {};
}

engine::Routine MainMenuPopUp::CloseRoutine() {
  float elapsed = 0;
  for (float t = 0; t <= 1;) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, timeToClose);
    if (t > 1 && timeToClose <= 0) break;
    if (modifySize) {
      // The content shrinks only to startScale here; FinishClose then takes it to 0 along with the
      // group's alpha.
      if (engine::SceneObject* content = contentRect.Get()) content->localScale = Mathfx::Sinerp(Uniform(endScale), Uniform(startScale), t);
    }
    if (fadeCanvasGroup) {
      if (engine::CanvasGroup* group = canvasGroup.Get()) group->alpha = Mathfx::Sinerp(1.0f, 0.0f, t);
    }
    co_await engine::NextFrame{};
  }
  FinishClose();
  closeRoutine_ = {};
}

}  // namespace client::metagame
