/*
 * Fills the reusable records once per frame from the engine's touches, or turns the left mouse
 * button into finger 0. The mouse path compares the button and position with the previous read to
 * derive phase and movement.
 */
#include "client/ui/TouchSource.h"

#include "platform/engine/Engine.h"

namespace client {

int InputTouchSource::ReadInput(float deltaTime) {
  const engine::Input& input = engine::Engine::Get().GetInput();
  count_ = 0;
  for (int i = 0; i < input.TouchCount() && i < engine::Input::MaxTouches; ++i) records_[static_cast<std::size_t>(count_++)] = input.GetTouch(i);
  if (count_ > 0 || !input.MousePresent()) return count_;
  const bool down = input.GetMouseButton(0);
  const engine::Vector2 position = input.MousePosition();
  // The release frame still produces a record, so a reader receives Ended before the count drops
  // to 0.
  if (down || mouseWasDown_) {
    engine::Touch& t = records_[0];
    t.fingerId = 0;
    t.position = position;
    t.deltaTime = deltaTime;
    t.tapCount = 1;
    if (down && !mouseWasDown_) {
      t.phase = engine::TouchPhase::Began;
      t.deltaPosition = {};
    } else {
      t.deltaPosition = position - mouseLast_;
      t.phase = !down ? engine::TouchPhase::Ended : t.deltaPosition.SqrMagnitude() > 0 ? engine::TouchPhase::Moved : engine::TouchPhase::Stationary;
    }
    count_ = 1;
  }
  mouseWasDown_ = down;
  mouseLast_ = position;
  return count_;
}

}  // namespace client
