#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace client {

// A camera shake: the offset starts at `magnitude` and the camera system lets it fall linearly
// to 0 over `time` seconds.
struct ShakeCameraParameters {
  float time = 0;
  float magnitude = 0;
  // Shake only when the cause's position is inside the camera's view.
  bool onlyInsideCamera = false;
  // The object that carries the shake offset.
  engine::Ref<engine::SceneObject> offsetObject;
  // Carried with the record; nothing reads it.
  engine::Vector3 basePosition;

  [[nodiscard]] static ShakeCameraParameters GetStructureExplosionDefaultShakeParameters() {
    ShakeCameraParameters parameters;
    parameters.time = 0.4f;
    parameters.magnitude = 1.0f;
    return parameters;
  }
};

}  // namespace client
