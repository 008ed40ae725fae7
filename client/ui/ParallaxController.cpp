/*
 * Shifts each layer from its recorded start by the pointer's distance from a centre point, scaled
 * by the layer's speed. Initialize must run first, since CustomUpdate does nothing without it and
 * ResetPosition has no starts to restore.
 */
#include "client/ui/ParallaxController.h"

#include <cmath>

#include "platform/engine/Engine.h"

namespace client {

void ParallaxController::Initialize() {
  startPositions.clear();
  // An empty layer still gets an entry, so both lists keep matching indices.
  for (const CustomParallaxLayer& l : parallaxLayers) startPositions.push_back(l.layer ? l.layer->Position() : engine::Vector3{});
  _initialized = true;
}

void ParallaxController::CustomUpdate() {
  if (!_initialized || !centerPosition) return;
  auto& e = engine::Engine::Get();
  const engine::Input& input = e.GetInput();
  // The first touch takes precedence over the mouse.
  const engine::Vector2 screen = input.TouchCount() > 0 ? input.GetTouch(0).position : input.MousePosition();
  engine::Vector3 p{screen.x, screen.y, 0};
  if (const engine::Camera* camera = _uiCamera.Get()) {
    const engine::Device& d = e.GetDevice();
    p = camera->ViewportToWorldPoint({screen.x / static_cast<float>(d.screenWidth), screen.y / static_cast<float>(d.screenHeight), 0});
  }
  const engine::Vector3 c = centerPosition->Position();
  _yMovement = distanceScale * (p.y - c.y);
  _xMovement = distanceScale * (p.x - c.x);
  for (std::size_t i = 0; i < parallaxLayers.size() && i < startPositions.size(); ++i) {
    engine::SceneObject* layer = parallaxLayers[i].layer.Get();
    if (layer == nullptr) continue;
    const engine::Vector3 current = layer->Position();
    const float speed = parallaxLayers[i].parallaxSpeed;
    // Past the limit the layer keeps its current x instead of moving to the edge; y is judged
    // separately. A movement of 2 at speed 0.5 from a start of 10 gives 11.
    const float x = std::fabs(_xMovement) <= maxX ? _xMovement * speed + startPositions[i].x : current.x;
    const float y = std::fabs(_yMovement) <= maxY ? _yMovement * speed + startPositions[i].y : current.y;
    layer->SetPosition({x, y, current.z});
  }
}

void ParallaxController::ResetPosition() {
  for (std::size_t i = 0; i < parallaxLayers.size() && i < startPositions.size(); ++i) {
    if (engine::SceneObject* layer = parallaxLayers[i].layer.Get()) layer->SetPosition(startPositions[i]);
  }
}

float ParallaxController::Remap(float value, float oldMin, float oldMax, float newMin, float newMax) {
  // An empty source range would divide by zero. Values outside the range are extrapolated: 15 from
  // 0..10 to 0..100 gives 150.
  if (oldMax == oldMin) return newMin;
  return (value - oldMin) / (oldMax - oldMin) * (newMax - newMin) + newMin;
}

}  // namespace client
