/*
 * Converts a pixel position to a world position by dividing it by the device's screen size and
 * handing the resulting viewport point to the camera.
 */
#include "client/match/ScreenPoints.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Elements.h"

namespace client {

engine::Vector3 ScreenToWorldPoint(const engine::Camera& camera, engine::Vector2 screen, float depth) {
  const auto& device = engine::Engine::Get().GetDevice();
  const float width = static_cast<float>(device.screenWidth);
  const float height = static_cast<float>(device.screenHeight);
  // On a 1920 by 1080 screen, (960, 270) becomes (0.5, 0.25).
  const engine::Vector2 viewport = width > 0 && height > 0 ? engine::Vector2{screen.x / width, screen.y / height} : engine::Vector2{0.5f, 0.5f};
  return camera.ViewportToWorldPoint({viewport.x, viewport.y, depth});
}

}  // namespace client
