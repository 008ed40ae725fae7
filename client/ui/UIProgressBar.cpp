/*
 * Shows a value against a maximum as fill, text and completion state, either at once or through
 * routines that move the fill over fillTime. Every fill change goes through SetFillValue, which
 * both bars share and which calls onMaxReached when the fill first reaches 1. _isMaxxed records
 * that reach, so ReachedAtEnd can follow a full fill without a second call. SetUp must come before
 * the other calls, since it finds the animator and measures the full bar width.
 */
#include "client/ui/UIProgressBar.h"

#include <algorithm>
#include <string>

#include "client/shell/ActionExtensions.h"
#include "client/ui/UiSound.h"
#include "platform/engine/Engine.h"

namespace client {

namespace {
float UnscaledDelta() { return engine::Engine::Get().GetTime().UnscaledDeltaTime(); }
}  // namespace

void UIProgressBar::SetUp() {
  if (initialized) return;
  _isMaxxed = false;
  if (engine::Image* bar = fillBar.Get()) {
    _customFillBar = bar->Owner()->AddComponent<CustomFillBar>();
    _customFillBar->image = bar;
    _customFillBar->BarRect = bar->Owner();
    // The width at set-up counts as a full bar, so the bar must still have its full size here.
    // WidthChange scales this: 200 at a fill of 0.25 gives 50.
    _barTotalWidth = bar->Owner()->rect.sizeDelta.x;
  }
  if (engine::Image* ghost = fillGhostBar.Get()) {
    _CustomGhostBar = ghost->Owner()->AddComponent<CustomFillBar>();
    _CustomGhostBar->image = ghost;
    _CustomGhostBar->BarRect = ghost->Owner();
  }
  _animator = Owner()->GetComponent<engine::Animator>();
  if (DropShadowText* m = maxText.Get()) m->Owner()->SetActive(false);
  OnSetUp();
}

float UIProgressBar::Remap(float value, float total) { return total == 0 ? 1.0f : std::min(value, total) / total; }

// Gives the share of the maximum, capped at 1, with a positive share raised to minValue so that
// small progress stays visible. With a maximum of 100 and minValue 0.05, a value of 1 gives 0.05,
// 30 gives 0.3 and 0 stays 0. A maximum of 0 counts as full and avoids the division.
float UIProgressBar::FillOf(std::int32_t value) const {
  if (_maxValue == 0) return std::max(1.0f, minValue);
  float f = static_cast<float>(std::min(value, _maxValue)) / static_cast<float>(_maxValue);
  if (f > 0) f = std::max(f, minValue);
  return f;
}

void UIProgressBar::SetFillValue(float fill, engine::Image& bar) {
  engine::SceneObject* rect = bar.Owner();
  if (barType == BarType::ScaleChange) {
    rect->localScale = {fill, 1, 1};
  } else {
    rect->rect.sizeDelta = {_barTotalWidth * fill, rect->rect.sizeDelta.y};
  }
  // The dividers mask follows the main bar only, not the ghost.
  if (&bar == fillBar.Get()) {
    if (engine::Image* mask = _dividersMask.Get()) mask->fillAmount = fill;
  }
  // One call per reach: a fill resting at the maximum does not call again.
  if (fill >= 1) {
    if (!_isMaxxed) {
      // Set before the call, so a handler that fills the bar again does not trigger itself.
      _isMaxxed = true;
      Global::ActionExtensions::SafeInvoke(onMaxReached);
    }
    fill = 1;
  } else {
    _isMaxxed = false;
  }
  _fillValue = fill;
}

void UIProgressBar::WriteText(std::int32_t value, std::int32_t max) {
  if (DropShadowText* t = valueText.Get()) t->SetText(std::to_string(value) + "/" + std::to_string(max));
}

void UIProgressBar::SetBarFill(std::int32_t value) {
  const float f = FillOf(value);
  // The cap affects the text and the stored value, not the fill: 12 of 10 fills the bar either
  // way, but reads "10/10" when capped and "12/10" when not.
  const std::int32_t shown = cappedValue && value > _maxValue ? _maxValue : value;
  WriteText(shown, _maxValue);
  _currentValue = shown;
  if (engine::Image* bar = fillBar.Get()) SetFillValue(f, *bar);
  if (engine::Image* ghost = fillGhostBar.Get()) SetFillValue(f, *ghost);
}

// The fill is the position within the range: 15 between 10 and 20 gives 0.5, and a value at or
// below min gives 0. _currentValue is not changed here.
void UIProgressBar::SetBarFill(float value, float min, float max) {
  _maxValue = static_cast<std::int32_t>(max);
  float f = 0;
  if (max == min) {
    f = value >= max ? 1.0f : 0.0f;
  } else {
    const float r = (value - min) / (max - min);
    f = r > 0 ? std::max(r, minValue) : 0;
  }
  if (engine::Image* bar = fillBar.Get()) SetFillValue(f, *bar);
  if (engine::Image* ghost = fillGhostBar.Get()) SetFillValue(f, *ghost);
  if (valueText) WriteText(static_cast<std::int32_t>(value), static_cast<std::int32_t>(max));
}

void UIProgressBar::ResetAnimator() {
  if (_animator != nullptr && _animator->HasState(_animator->defaultState)) _animator->Play(_animator->defaultState);
}

void UIProgressBar::Configure(std::int32_t value, std::int32_t max, std::function<void()> callback) {
  if (_animator != nullptr) {
    ResetAnimator();
    _animator->SetBool(COMPLETE_ANIMATION, false);
  }
  // Stops running fills, which would otherwise overwrite the value set below, and a pending
  // completion that would set the flag just cleared.
  engine::Engine::Get().Routines().StopAll(this);
  fillRoutine_ = {};
  _isMaxxed = false;
  _maxValue = max;
  const bool hasCallback = static_cast<bool>(callback);
  // Must precede SetBarFill, which already calls onMaxReached when the value fills the bar.
  if (hasCallback) onMaxReached = std::move(callback);
  SetBarFill(value);
  // When a bar image exists, the fill above has already made the call and this only starts the
  // completed animation; without one, the call is made here.
  if (value >= max && hasCallback) ReachedAtEnd(true);
  if (engine::VectorAnimationPlayer* clip = iconClip.Get()) clip->Play(IDLE_ANIMATION);
}

void UIProgressBar::ReachedAtEnd(bool animate) {
  if (animate) RunAniamtionOnCompleted();
  if (_isMaxxed) return;
  _isMaxxed = true;
  Global::ActionExtensions::SafeInvoke(onMaxReached);
}

void UIProgressBar::ShowMax() {
  engine::Engine::Get().Routines().StopAll(this);
  fillRoutine_ = {};
  // Replaces the real maximum, so GetMaxValue returns 1 until another maximum is set.
  _maxValue = 1;
  SetBarFill(1);
  if (DropShadowText* m = maxText.Get()) m->Owner()->SetActive(true);
  if (DropShadowText* v = valueText.Get()) v->Owner()->SetActive(false);
}

void UIProgressBar::RunAniamtionOnCompleted() {
  // An inactive bar skips the animation; RefreshAnimations can set the completed state later from
  // the stored value.
  if (_animator == nullptr || !Owner()->ActiveInHierarchy()) return;
  engine::Engine::Get().Routines().Start(this, CompletedRoutine());
}

engine::Routine UIProgressBar::CompletedRoutine() {
  co_await engine::NextFrame{};
  if (_animator != nullptr) _animator->SetBool(COMPLETE_ANIMATION, true);
}

void UIProgressBar::RefreshAnimations() {
  if (_animator == nullptr) return;
  ResetAnimator();
  // Replaying the default state does not bring back the completed look, so it is derived again
  // from the stored values.
  if (_currentValue >= _maxValue) _animator->SetBool(COMPLETE_ANIMATION, true);
}

void UIProgressBar::SetAmountColor(engine::Color color) {
  if (DropShadowText* v = valueText.Get()) v->SetColor(color);
  if (DropShadowText* m = maxText.Get()) m->SetColor(color);
}

engine::RoutineHandle UIProgressBar::ApplyFillValue(float fill, engine::Image& bar) {
  return engine::Engine::Get().Routines().Start(this, LerpFillAmount(fill, &bar));
}

// Moves the fill linearly and takes its first step before waiting. From 0.2 to 0.6 with fillTime
// 0.5, 0.25 s elapsed gives 0.4. A null bar ends it at once, so callers may pass an optional image
// unchecked, and a fillTime of 0 or less jumps to the target without dividing.
engine::Routine UIProgressBar::LerpFillAmount(float target, engine::Image* bar) {
  if (bar == nullptr) co_return;
  if (fillTime <= 0) {
    SetFillValue(target, *bar);
    co_return;
  }
  const float start = _fillValue;
  float elapsed = 0;
  bool past = false;
  while (!past) {
    elapsed += UnscaledDelta();
    const float t = elapsed / fillTime;
    SetFillValue(start + (target - start) * std::clamp(t, 0.0f, 1.0f), *bar);
    past = t > 1;
    co_await engine::NextFrame{};
  }
  // Rounding in the blend may miss the target slightly; the exact value lets a full fill pass the
  // >= 1 test.
  SetFillValue(target, *bar);
}

void UIProgressBar::StopFill() {
  // Unlike StopAll, this leaves a pending CompletedRoutine running.
  if (fillRoutine_) engine::RoutineScheduler::Stop(fillRoutine_);
  fillRoutine_ = {};
}

// Updates value and text without a routine or any fill movement; a last step that reaches the
// maximum still notifies, but without the animation.
void UIProgressBar::AddValueWhileHidden(bool lastStep) {
  _currentValue += 1;
  WriteText(_currentValue, _maxValue);
  if (_currentValue >= _maxValue && lastStep) ReachedAtEnd(false);
}

void UIProgressBar::AddValue(bool lastStep) {
  if (!Owner()->ActiveInHierarchy()) {
    AddValueWhileHidden(lastStep);
    return;
  }
  AddValue(1, lastStep);
}

void UIProgressBar::AddValue(std::int32_t amount, bool lastStep) {
  // Two fills running together would both write the same bars and _fillValue.
  StopFill();
  fillRoutine_ = engine::Engine::Get().Routines().Start(this, AddValueRoutine(amount, lastStep));
}

engine::Routine UIProgressBar::AddValueRoutine(std::int32_t amount, bool lastStep) {
  if (engine::VectorAnimationPlayer* clip = iconClip.Get()) clip->Play(ADD_ANIMATION);
  _currentValue += amount;
  WriteText(_currentValue, _maxValue);
  // A sum beyond the maximum skips the fill: 9 + 3 of 10 writes "12/10" and goes straight to the
  // completion check.
  if (_maxValue >= _currentValue) co_await AnimateFillBar(_currentValue, lastStep);
  if (lastStep && _currentValue >= _maxValue) ReachedAtEnd(true);
}

engine::Routine UIProgressBar::AnimateFillBar(std::int32_t value, bool lastStep) {
  const float f = FillOf(value);
  UiSound::Play(sfx.addValue);
  if (engine::Image* ghost = fillGhostBar.Get()) co_await LerpFillAmount(f, ghost);
  // Earlier steps move only the ghost, so the main bar catches up once, on the last step.
  if (lastStep) co_await LerpFillAmount(f, fillBar.Get());
}

// Works on the fill alone; the stored value and the text stay as they are.
void UIProgressBar::AddValue(float fillFraction, std::function<void()> callback) {
  if (engine::VectorAnimationPlayer* clip = iconClip.Get()) clip->Play(ADD_ANIMATION);
  StopFill();
  fillRoutine_ = engine::Engine::Get().Routines().Start(this, AnimateFillBar(fillFraction, std::move(callback)));
}

engine::Routine UIProgressBar::AnimateFillBar(float fraction, std::function<void()> callback) {
  UiSound::Play(sfx.addValue);
  float f = fraction;
  if (f > 0) f = std::max(f, minValue);
  if (!ignoreGhostBar) {
    if (engine::Image* ghost = fillGhostBar.Get()) co_await LerpFillAmount(f, ghost);
  }
  co_await LerpFillAmount(f, fillBar.Get());
  co_await engine::NextFrame{};
  // Reached only when the routine runs to its end, one frame after the final fill; a fill stopped
  // before that does not call back.
  Global::ActionExtensions::SafeInvoke(callback);
}

void UIProgressBar::SubtractOneToCurrentValue() {
  // Stops at 0, and changes value and text while the fill stays where it is.
  _currentValue = std::max(0, _currentValue - 1);
  WriteText(_currentValue, _maxValue);
}

engine::SceneObject* UIProgressBar::GetIcon() const {
  if (engine::Image* i = icon.Get()) return i->Owner();
  if (engine::VectorAnimationPlayer* c = iconClip.Get()) return c->Owner();
  return nullptr;
}

}  // namespace client
