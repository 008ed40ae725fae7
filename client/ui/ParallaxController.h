#pragma once

#include <vector>

#include "platform/engine/ui/Elements.h"

namespace client {

struct CustomParallaxLayer {
  engine::Ref<engine::SceneObject> layer;
  float parallaxSpeed = 0;
};

// Moves layered art with the pointer's offset from a centre, each layer at its own speed; on an
// axis where the pointer is too far out the layers keep their last place. Its owner calls
// CustomUpdate each frame.
class ParallaxController : public engine::Component {
 public:
  std::vector<CustomParallaxLayer> parallaxLayers;
  std::vector<engine::Vector3> startPositions;
  engine::Ref<engine::SceneObject> centerPosition;
  float distanceScale = 0.1f;
  float maxY = 0.5f;
  float maxX = 0.7f;
  // The menu's UI camera; none maps screen points to the canvas one to one.
  engine::Ref<engine::Camera> _uiCamera;

  void Initialize();
  void CustomUpdate();
  void ResetPosition();
  // With oldMin = oldMax the result is newMin.
  [[nodiscard]] static float Remap(float value, float oldMin, float oldMax, float newMin, float newMax);
  [[nodiscard]] float XMovement() const { return _xMovement; }
  [[nodiscard]] float YMovement() const { return _yMovement; }

 private:
  bool _initialized = false;
  float _yMovement = 0;
  float _xMovement = 0;
};

}  // namespace client
