/*
 * Freezes raw device state into one steady view per frame. The setters just record the latest
 * report; BeginFrame copies it and compares it with the previous frame to find presses and touch
 * phases.
 */
#include "platform/engine/Input.h"

namespace engine {

void Input::SetFinger(int finger, bool down, Vector2 position) {
  if (finger < 0 || finger >= MaxTouches) return;
  auto& f = fingers_[static_cast<std::size_t>(finger)];
  f.down = down;
  // A lift keeps the last position held, so the caller need not supply one.
  if (down) f.position = position;
}

bool Input::GetButtonDown(std::string_view button) const {
  if (button == "Cancel") return GetKeyDown(Key::Escape);
  if (button == "Submit") return GetKeyDown(Key::Return);
  return false;
}

void Input::BeginFrame(double now) {
  // Saved before the overwrite, or no key would ever read as newly down.
  keysBefore_ = keys_;
  keys_ = keysRaw_;
  mouseLeftBefore_ = mouseLeft_;
  mouseLeft_ = mouseLeftRaw_;
  mouse_ = mouseRaw_;

  // A finger that went down and up between two frames still reports Began, then Ended.
  touchCount_ = 0;
  for (int i = 0; i < MaxTouches; ++i) {
    auto& f = fingers_[static_cast<std::size_t>(i)];
    if (!f.down && !f.wasDown) continue;
    if (!multiTouchEnabled && touchCount_ == 1) break;
    Touch& t = touches_[static_cast<std::size_t>(touchCount_++)];
    t.fingerId = i;
    t.position = f.position;
    if (f.down && !f.wasDown) {
      t.phase = TouchPhase::Began;
      t.deltaPosition = {};
      // After a tap that ended at 1.0 s, a touch at 1.4 s within 40 units raises the count from 1
      // to 2, while one at 1.6 s restarts at 1. A negative lastTapEnd means no earlier tap.
      const bool again = f.lastTapEnd >= 0 && now - f.lastTapEnd <= MultiTapSeconds &&
                         (f.position - f.lastTapPosition).SqrMagnitude() <= MultiTapDistance * MultiTapDistance;
      f.tapCount = again ? f.tapCount + 1 : 1;
      t.deltaTime = 0;
      f.changedAt = now;
    } else if (f.down) {
      t.deltaPosition = f.position - f.last;
      t.phase = t.deltaPosition.SqrMagnitude() > 0 ? TouchPhase::Moved : TouchPhase::Stationary;
      t.deltaTime = static_cast<float>(now - f.changedAt);
      if (t.phase == TouchPhase::Moved) f.changedAt = now;
    } else {
      t.phase = TouchPhase::Ended;
      t.deltaPosition = f.position - f.last;
      t.deltaTime = static_cast<float>(now - f.changedAt);
      f.lastTapEnd = now;
      f.lastTapPosition = f.position;
    }
    t.tapCount = f.tapCount;
    f.last = f.position;
    f.wasDown = f.down;
  }
}

}  // namespace engine
