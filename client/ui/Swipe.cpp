/*
 * Tracks one touch from its start inside the container until it ends or grows into a swipe. Update
 * reads the touch source, remembers the index of a touch that began in the allowed area, and
 * measures its stroke from the start point. Passing the smaller threshold marks a drag; passing
 * the larger one calls the callback of the dominant axis and ends tracking. Enabling and disabling
 * can be deferred to the end of the frame by a routine.
 */
#include "client/ui/Swipe.h"

#include <cmath>

#include "client/shell/ActionExtensions.h"
#include "platform/engine/Engine.h"

namespace client {

namespace {
bool Contains(const engine::SceneObject& rect, engine::Vector2 p) {
  const engine::Rect r = rect.WorldRect();
  // All four edges count as inside. The point is compared with the world rectangle directly,
  // without conversion.
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}
}  // namespace

void Swipe::ConfigureCallbacks(std::function<void(float)> onHorizontalSwipe, std::function<void(float)> onVerticalSwipe) {
  _onHorizontalSwipe = std::move(onHorizontalSwipe);
  _onVerticalSwipe = std::move(onVerticalSwipe);
}

void Swipe::ConfigureCallbacks(std::function<void(float)> onHorizontalSwipe) { _onHorizontalSwipe = std::move(onHorizontalSwipe); }

void Swipe::OnDestroy() {
  _onHorizontalSwipe = nullptr;
  _onVerticalSwipe = nullptr;
}

void Swipe::EnableSwipe(bool instant) {
  // An inactive owner is switched at once too, without starting a routine.
  if (instant || !Owner()->ActiveInHierarchy()) {
    swipeActive = true;
    return;
  }
  engine::Engine::Get().Routines().Start(this, EnableSwipeRoutine(true));
}

void Swipe::DisableSwipe(bool instant) {
  if (instant || !Owner()->ActiveInHierarchy()) {
    swipeActive = false;
    return;
  }
  engine::Engine::Get().Routines().Start(this, EnableSwipeRoutine(false));
}

engine::Routine Swipe::EnableSwipeRoutine(bool value) {
  engine::WaitForEndOfFrame endOfFrame;
  co_await &endOfFrame;
  swipeActive = value;
}

bool Swipe::StartsInside(engine::Vector2 screen) const {
  const engine::SceneObject* container = _swipeContainer.Get();
  // Without a container no stroke can start. The ignore rectangle excludes touches only while its
  // object is active in the hierarchy.
  if (container == nullptr || !Contains(*container, screen)) return false;
  const engine::SceneObject* ignore = _ignoreContainer.Get();
  return ignore == nullptr || !ignore->ActiveInHierarchy() || !Contains(*ignore, screen);
}

void Swipe::Update() {
  auto& e = engine::Engine::Get();
  // With a second finger down the frame is skipped before touches are read, so tracking neither
  // advances nor ends here.
  if (!swipeActive || _swipeBlockedEnable || _preventSwipe || e.GetInput().TouchCount() > 1) return;
  ITouchSource& touches = touchController != nullptr ? *touchController : inputTouches_;
  touches.ReadInput(e.GetTime().DeltaTime());
  for (int i = 0; i < touches.Count(); ++i) {
    engine::Touch& touch = touches.GetTouch(i);
    if (touch.phase == engine::TouchPhase::Began) {
      startTouchPosition = touch.position;
      if (StartsInside(touch.position)) {
        _mousePressedInsideUIIndex = i;
        _isDragging = false;
      }
    }
    if (i != _mousePressedInsideUIIndex) continue;
    if (touch.phase == engine::TouchPhase::Moved) {
      const engine::Vector2 stroke = touch.position - startTouchPosition;
      const float d = std::sqrt(stroke.SqrMagnitude());
      // With the default limits, a stroke of (30, 10) is about 32 long: a drag, no swipe. (60,
      // -20) is about 63 long and sends 60 to the horizontal callback.
      _isDragging = d > isDraggingThreshold;
      if (d > threshold) {
        // An exact diagonal counts as vertical. Only the horizontal branch sets _isSwiping, and
        // Update does not clear it; that is left to SetIsSwiping.
        if (std::fabs(stroke.x) > std::fabs(stroke.y)) {
          Global::ActionExtensions::SafeInvoke(_onHorizontalSwipe, stroke.x);
          _isSwiping = true;
        } else {
          Global::ActionExtensions::SafeInvoke(_onVerticalSwipe, stroke.y);
        }
        // Fires once per stroke.
        touch.phase = engine::TouchPhase::Canceled;
      }
    }
    // Also catches the Canceled phase set just above, so a fired swipe drops the tracked index at
    // once and further movement needs a new Began.
    if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled) {
      _mousePressedInsideUIIndex = -1;
      touches.CleanTouches();
    }
  }
}

}  // namespace client
