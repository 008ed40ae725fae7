#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// Frames per second over an update interval, and a running average of the readings. The
// elapsed time starts full, so the first counting update already reports a rate.
class FPSCounter {
 public:
  float _updateInterval = 1.0f;
  std::int32_t _targetFrameRate = 60;
  // Seconds to wait before counting.
  float _idleTime = 0;
  float _elapsed = _updateInterval;
  std::int32_t _frames = 0;
  std::int32_t _quantity = 0;
  float _fps = 0;
  float _averageFps = 0;
  // Carried for displays; the counter itself does not use them.
  engine::Color _goodColor{0.4f, 0.6f, 0.4f, 1};
  engine::Color _okColor{0.8f, 0.8f, 0.2f, 0.6f};
  engine::Color _badColor{0.8f, 0.6f, 0.6f, 1};
  float _okFps = 0;
  float _badFps = 0;

  void Update(float dt);
  // The rate truncated toward zero, in decimal.
  void UpdateText(engine::Text& text) const;
};

// Shows an FPSCounter's rate in its text each frame.
class FpsView : public engine::Component {
 public:
  engine::Ref<engine::Text> text;
  FPSCounter counter;

 protected:
  void Update() override;
};

}  // namespace client
