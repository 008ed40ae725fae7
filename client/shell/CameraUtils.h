#pragma once

#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// The zoom range of a camera system: the smallest zoom and the largest zoom factor.
class ICameraZoomRange {
 public:
  virtual ~ICameraZoomRange() = default;
  [[nodiscard]] virtual float MinZoom() const = 0;
  [[nodiscard]] virtual float MaxZoomFactor() const = 0;
};

class CameraUtils {
 public:
  // True when the position's x and y (z taken as 0) project into the viewport, edges included;
  // false without a camera.
  [[nodiscard]] static bool IsInsideCamera(const engine::Camera* camera, engine::Vector3 worldPosition);
  // A slider value to a zoom: below 0.5 from the minimum zoom towards 1, from 0.5 from 1 + half
  // the range to the maximum factor; values outside 0..1 are clamped.
  [[nodiscard]] static float GetCameraZoomByAlpha(float alpha, const ICameraZoomRange& cameraSystem);
  // World-space rendering through the camera, scaled to one world unit per reference pixel
  // unit; the canvas's scaler (when it has one) makes dynamic pictures at 3 pixels per unit.
  static void SwitchToWorldSpace(engine::Canvas& canvas, engine::Camera* worldCamera);
  // A disabled copy of the camera on a new object at the source's world placement, then put
  // under the source's parent with that placement taken as its local one. None without a source.
  static engine::Camera* CloneCamera(const engine::Camera* source, const std::string& name);
};

}  // namespace client
