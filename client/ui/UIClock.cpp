/*
 * Counts remaining_ down by frame time and writes it as localised text, running the callback when
 * it reaches zero. Both Configure overloads set the target, the remaining time and the callback;
 * Update then does the counting, and regained focus recomputes the rest from the target. Start
 * overwrites remaining_ with startValue unless skipStartReset is set, so a Configure made before
 * Start needs that flag to keep its time.
 */
#include "client/ui/UIClock.h"

#include <array>

#include "client/localization/Localization.h"
#include "client/shell/ActionExtensions.h"
#include "platform/engine/Engine.h"

namespace client {

namespace {
constexpr std::int64_t TicksPerMinute = 60 * UIClock::TicksPerSecond;
constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

// Days, hours, minutes, seconds, each truncated toward zero like a time span's components.
std::array<std::int64_t, 4> Components(std::int64_t ticks) {
  // The remainders keep each part within its larger unit: 90,061 seconds give 1 day, 1 hour, 1
  // minute and 1 second.
  return {ticks / TicksPerDay, (ticks / TicksPerHour) % 24, (ticks / TicksPerMinute) % 60, (ticks / UIClock::TicksPerSecond) % 60};
}

// Shared by every clock so no frame allocates a builder of its own.
std::string& Builder() {
  static std::string builder = [] {
    std::string s;
    s.reserve(32);
    return s;
  }();
  return builder;
}
}  // namespace

std::string UIClock::TimeSpanToString(std::int64_t ticks) {
  const Units units{Localization::GetLocalizedString("TIMER_DAY"), Localization::GetLocalizedString("TIMER_HOUR"),
                    Localization::GetLocalizedString("TIMER_MINUTE"), Localization::GetLocalizedString("TIMER_SECOND"),
                    Localization::GetLocalizedString("TIMER_SEPARATOR", std::string()).value_or("")};
  return TimeSpanToString(ticks, units);
}

// Writes the largest non-zero units first and stops after two. Seconds fill a free place even when
// zero: 1 day, 0 hours and 5 minutes gives the day and minute parts, exactly 2 hours gives "2"
// hours and "0" seconds, and zero ticks gives "0" seconds.
std::string UIClock::TimeSpanToString(std::int64_t ticks, const Units& units) {
  const auto [days, hours, minutes, seconds] = Components(ticks);
  std::string& b = Builder();
  b.clear();
  int count = 0;
  const auto write = [&](std::int64_t value, const std::string& suffix) {
    b += std::to_string(value);
    b += suffix;
    b += units.separator;
  };
  if (days >= 1) {
    write(days, units.day);
    count = 1;
  }
  if (hours >= 1) {
    write(hours, units.hour);
    ++count;
  }
  if (count <= 1 && minutes > 0) {
    write(minutes, units.minute);
    ++count;
  }
  if (count <= 1) write(seconds, units.second);
  // Every write ends with the separator, so the last one leaves a surplus character here.
  if (!b.empty() && !units.separator.empty() && b.back() == units.separator.back()) b.pop_back();
  // b refers to the shared builder, so the caller gets a copy that the next call cannot overwrite.
  return b;
}

std::int64_t UIClock::Configure(const backend::DateTime& date, std::function<void()> callback) {
  target_ = date;
  remaining_ = date.Ticks - Now().Ticks;
  callback_ = std::move(callback);
  alreadyCallbackExecuted_ = false;
  return remaining_;
}

void UIClock::Configure(const backend::DateTime& date, std::function<void()> callback, std::int64_t remaining) {
  target_ = date;
  // The caller's value counts until the application regains focus; from then on the time is
  // derived from date.
  remaining_ = remaining;
  callback_ = std::move(callback);
  alreadyCallbackExecuted_ = false;
  WriteText();
}

void UIClock::EnableClock(bool value) {
  if (group_ == nullptr) {
    group_ = GetComponent<engine::CanvasGroup>();
    if (group_ == nullptr) group_ = Owner()->AddComponent<engine::CanvasGroup>();
    // The group exists only to fade the clock, so it must not catch input meant for elements
    // behind it.
    group_->interactable = false;
    group_->blocksRaycasts = false;
  }
  // Update returns early while this is set, so remaining_ stands still during that time.
  disableClock_ = !value;
  if (engine::SceneObject* swf = clockSWF.Get()) swf->SetActive(value);
  group_->alpha = value ? 1.0f : 0.0f;
}

void UIClock::Start() {
  if (!skipStartReset) remaining_ = startValue;
  introText_ = Localization::GetLocalizedString(introTextKey);
  alreadyCallbackExecuted_ = false;
}

void UIClock::WriteText() {
  if (engine::Text* t = timerText.Get()) t->SetText(introText_ + " " + TimeSpanToString(remaining_));
}

void UIClock::Update() {
  if (IsExpired() || disableClock_) return;
  const auto before = Components(remaining_);
  // Whole milliseconds only: a frame of 0.0167 s takes off 16 ms.
  const auto frameMs = static_cast<std::int64_t>(engine::Engine::Get().GetTime().DeltaTime() * 1000.0f);
  remaining_ -= frameMs * TicksPerMillisecond;
  const auto after = Components(remaining_);
  if (before == after && reachedZeroOnce_) return;
  WriteText();
  if (remaining_ <= 0) {
    // From the next frame IsExpired ends Update early, so the callback does not repeat every
    // frame.
    Global::ActionExtensions::SafeInvoke(callback_);
    alreadyCallbackExecuted_ = true;
    reachedZeroOnce_ = true;
  }
}

void UIClock::OnApplicationFocus(bool focused) {
  if (!focused) return;
  remaining_ = target_.Ticks - Now().Ticks;
  // Without focusCallbackOnlyOnce, each return of focus after the date runs the callback again;
  // with it, an earlier run from here or from Update prevents that.
  if (remaining_ <= 0 && (!focusCallbackOnlyOnce || !alreadyCallbackExecuted_)) {
    Global::ActionExtensions::SafeInvoke(callback_);
    alreadyCallbackExecuted_ = true;
  }
}

}  // namespace client
