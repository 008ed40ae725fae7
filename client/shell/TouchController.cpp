/*
 * Fills reusable touch records from a touch source, one reading per call. Device touches are
 * copied as they are; without them button 0 is turned into one finger that begins, moves and ends,
 * found by comparing the button and pointer with those kept from earlier calls.
 */
#include "client/shell/TouchController.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"

namespace client {

void FlintTouch::Set(const engine::Touch& touch) {
  position = touch.position;
  deltaPosition = touch.deltaPosition;
  deltaTime = touch.deltaTime;
  fingerId = touch.fingerId;
  phase = touch.phase;
  tapCount = touch.tapCount;
  canceled = false;
}

int EngineTouchSource::TouchCount() const { return engine::Engine::Get().GetInput().TouchCount(); }
engine::Touch EngineTouchSource::GetTouch(int index) const { return engine::Engine::Get().GetInput().GetTouch(index); }
bool EngineTouchSource::GetMouseButton(int button) const { return engine::Engine::Get().GetInput().GetMouseButton(button); }
engine::Vector3 EngineTouchSource::MousePosition() const {
  const engine::Vector2 p = engine::Engine::Get().GetInput().MousePosition();
  return {p.x, p.y, 0};
}

void TouchController::Awake() {
  // Fills only an empty array, so records set beforehand keep their number and content.
  if (touchArray.empty()) touchArray.resize(MAXTOUCHES);
}

const ITouchSource& TouchController::Source() const {
  static const EngineTouchSource engineSource;
  if (source != nullptr) return *source;
  return engineSource;
}

int TouchController::ReadInput(float dt) {
  const ITouchSource& input = Source();
  const int count = input.TouchCount();
  if (count > 0) {
    // A shorter array set from outside bounds the copy too.
    const int records = std::min({count, MAXTOUCHES, static_cast<int>(touchArray.size())});
    // With 25 touches and 20 records, 20 are copied and 25 is returned.
    for (int i = 0; i < records; ++i) touchArray[static_cast<std::size_t>(i)].Set(input.GetTouch(i));
    return count;
  }
  const bool down = input.GetMouseButton(0);
  // A button that is up now but was down at the last reading goes on, so that its release gets
  // reported.
  if (!down && !mousePressed_[0]) return 0;
  if (touchArray.empty()) return 0;

  FlintTouch& finger = touchArray[0];
  finger.tapCount = 0;
  finger.canceled = false;
  finger.fingerId = 0;
  finger.deltaTime = dt;
  const engine::Vector3 mouse = input.MousePosition();
  const bool wasDown = mousePressed_[0];
  // Stored before the returns below, so a canceled gesture still ends with the button: the
  // releasing call returns 1 with the phase left at Canceled, and the next press begins anew.
  mousePressed_[0] = down;
  const engine::Vector2 mouse2{mouse.x, mouse.y};
  const engine::Vector2 movement{mouse.x - lastMousePosition_.x, mouse.y - lastMousePosition_.y};

  if (wasDown) {
    // A consumer has used the gesture up.
    if (finger.phase == engine::TouchPhase::Canceled) return 1;
    if (down) {
      // Distance is measured from the last reported position, which a still mouse leaves alone, so
      // slow movement adds up: two steps of 0.6 in one direction report nothing, then a move of
      // 1.2.
      const float dz = mouse.z - lastMousePosition_.z;
      const float distance = std::sqrt(movement.x * movement.x + movement.y * movement.y + dz * dz);
      // A held, still mouse reports nothing, and the record keeps its last phase.
      if (distance <= 1) return 0;
      finger.deltaPosition = movement;
      finger.phase = engine::TouchPhase::Moved;
      finger.position = mouse2;
      lastMousePosition_ = mouse;
      return 1;
    }
    finger.phase = engine::TouchPhase::Ended;
    finger.position = mouse2;
    finger.deltaPosition = movement;
    lastMousePosition_ = mouse;
    return 1;
  }
  finger.position = mouse2;
  finger.phase = engine::TouchPhase::Began;
  finger.deltaPosition = {0, 0};
  // The first move is measured from the point of the press.
  lastMousePosition_ = mouse;
  return 1;
}

void TouchController::CleanTouches() {
  // The button state is kept, so a button held across this call goes on with Moved or Ended and
  // not with a new Began.
  touchArray.assign(MAXTOUCHES, FlintTouch{});
}

}  // namespace client
