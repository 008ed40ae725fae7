/*
 * Turns frame times into a rate once per interval, which FpsView feeds and shows each frame.
 */
#include "client/shell/FPSCounter.h"

#include "platform/engine/Engine.h"

namespace client {

void FPSCounter::Update(float dt) {
  if (_idleTime > 0) {
    _idleTime -= dt;
    return;
  }
  _elapsed += dt;
  ++_frames;
  if (_elapsed >= _updateInterval) {
    _fps = static_cast<float>(_frames) / _elapsed;
    _elapsed = 0;
    _frames = 0;
  }
  ++_quantity;
  // Running mean without a stored sum: at average 50, a third reading of 80 gives 50 + 30 / 3 =
  // 60.
  _averageFps += (_fps - _averageFps) / static_cast<float>(_quantity);
}

void FPSCounter::UpdateText(engine::Text& text) const { text.SetText(std::to_string(static_cast<std::int64_t>(_fps))); }

void FpsView::Update() {
  counter.Update(engine::Engine::Get().GetTime().DeltaTime());
  if (auto* t = text.Get()) counter.UpdateText(*t);
}

}  // namespace client
