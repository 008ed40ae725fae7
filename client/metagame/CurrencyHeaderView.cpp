/*
 * Runs a header counter that rolls from one number to the next over unscaled time instead of
 * jumping. Amount changes pass through StartCount and level changes through UpdateLvl; both run
 * the same Count routine, but each keeps its own handle, so the two can run side by side.
 * _oldValue takes the new target before the count starts, so a change made in mid-count begins
 * from that target.
 */
#include "client/metagame/CurrencyHeaderView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "client/metagame/CompactAmount.h"
#include "client/metagame/MenuRoutines.h"
#include "client/ui/UiSound.h"

namespace client::metagame {

void CurrencyHeaderView::OnDestroy() {
  StopRunning(count_);
  StopRunning(level_);
  if (engine::Button* b = button.Get(); b != nullptr && hasClick_) b->onClick.RemoveListener(click_);
}

void CurrencyHeaderView::Show(std::int64_t value, bool level) {
  DropShadowText* target = level ? lvl.Get() : text.Get();
  if (target == nullptr) return;
  target->SetText(level ? std::to_string(value) : FormatCompactAmount(value));
}

void CurrencyHeaderView::Initialize(std::int32_t value) {
  _oldValue = value;
  Show(value, false);
}

void CurrencyHeaderView::UpdateValue(std::int32_t value, bool instantly) {
  const std::int32_t previous = _oldValue;
  _oldValue = value;
  if (instantly) {
    StopRunning(count_);
    Show(value, false);
    return;
  }
  StartCount(previous, value);
}

void CurrencyHeaderView::AddValue(std::int32_t amount) {
  const std::int32_t previous = _oldValue;
  _oldValue += amount;
  StartCount(previous, _oldValue);
}

void CurrencyHeaderView::StartCount(std::int32_t from, std::int32_t to) {
  // A running count is stopped first, so two counts never write the same text. The sound belongs
  // to a rise only, and when no routine starts the target is shown at once.
  StopRunning(count_);
  if (to > from) UiSound::Play("UI_Currency_Added");
  count_ = StartOn(*this, Count(from, to, false));
  if (!count_) Show(to, false);
}

void CurrencyHeaderView::UpdateLvl(std::int32_t level) {
  std::int32_t from = 0;
  if (DropShadowText* shown = lvl.Get()) {
    try {
      from = std::stoi(shown->GetText());
    } catch (const std::exception&) {
      from = level;  // not a number: no count, the level at once
    }
  }
  StopRunning(level_);
  level_ = StartOn(*this, Count(from, level, true));
  if (!level_) Show(level, true);
}

engine::Routine CurrencyHeaderView::Count(std::int32_t from, std::int32_t to, bool level) {
  float elapsed = 0;
  // The loop ends only after t has passed 1, so the last step is clamped and lands exactly on the
  // target. From 100 to 200, t = 0.25 shows 125. The double keeps the difference of two 32-bit
  // values from overflowing.
  for (float t = 0; t <= 1;) {
    elapsed += UnscaledDelta();
    t = StepTime(elapsed, timeToShow);
    const double k = std::clamp(t, 0.0f, 1.0f);
    Show(static_cast<std::int64_t>(std::floor(from + (static_cast<double>(to) - from) * k)), level);
    co_await engine::NextFrame{};
  }
  (level ? level_ : count_) = {};
}

void CurrencyHeaderView::SetButtonCallback(std::function<void()> callback) {
  engine::Button* b = button.Get();
  if (b == nullptr) return;
  if (hasClick_) b->onClick.RemoveListener(click_);
  click_ = b->onClick.AddListener(std::move(callback));
  hasClick_ = true;
}

void CurrencyHeaderView::SetAlpha(float alpha) {
  if (engine::CanvasGroup* group = canvas.Get()) group->alpha = alpha;
}

}  // namespace client::metagame
