#pragma once

#include "platform/engine/Math.h"

namespace engine {
class Camera;
}

namespace client {

// The world position under a screen point (pixels, y up) through an orthographic camera, at the
// camera's depth plus `depth`; the device's screen size gives the viewport. A zero-size screen
// maps every point to the camera's centre.
[[nodiscard]] engine::Vector3 ScreenToWorldPoint(const engine::Camera& camera, engine::Vector2 screen, float depth = 0);

}  // namespace client
