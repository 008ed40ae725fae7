/*
 * Camera helpers without state of their own: a visibility test, a mapping from slider to zoom, the
 * switch of a canvas to world space, and camera copying.
 */
#include "client/shell/CameraUtils.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace client {

bool CameraUtils::IsInsideCamera(const engine::Camera* camera, engine::Vector3 worldPosition) {
  if (camera == nullptr) return false;
  const engine::Vector3 viewport = camera->WorldToViewportPoint({worldPosition.x, worldPosition.y, 0});
  return viewport.x >= 0 && viewport.x <= 1 && viewport.y >= 0 && viewport.y <= 1;
}

float CameraUtils::GetCameraZoomByAlpha(float alpha, const ICameraZoomRange& cameraSystem) {
  if (alpha < 0.5f) {
    const float minZoom = cameraSystem.MinZoom();
    // The lower half of the slider is stretched to 0..1: with a minimum of 0.6, alpha 0.25 gives
    // 0.6 + 0.5 * 0.4 = 0.8.
    return minZoom + std::clamp(2 * alpha, 0.0f, 1.0f) * (1 - minZoom);
  }
  // Here alpha is used unstretched: with a maximum factor of 2, alpha 0.5 gives 1.5 and alpha 1
  // gives 2.
  return 1 + std::clamp(alpha, 0.0f, 1.0f) * (cameraSystem.MaxZoomFactor() - 1);
}

void CameraUtils::SwitchToWorldSpace(engine::Canvas& canvas, engine::Camera* worldCamera) {
  canvas.worldCamera = worldCamera;
  canvas.renderMode = engine::RenderMode::WorldSpace;
  // At 100 reference pixels per unit the scale is 0.01, so 100 canvas units span one world unit.
  const float scale = 1.0f / canvas.referencePixelsPerUnit;
  canvas.Owner()->localScale = {scale, scale, scale};
  if (auto* scaler = canvas.GetComponent<engine::CanvasScaler>()) scaler->dynamicPixelsPerUnit = 3;
}

engine::Camera* CameraUtils::CloneCamera(const engine::Camera* source, const std::string& name) {
  if (source == nullptr) return nullptr;
  const engine::SceneObject& sourceObject = *source->Owner();
  auto* object = engine::Engine::Get().CreateObject(name);
  auto* camera = object->AddComponent<engine::Camera>();
  camera->orthographicSize = source->orthographicSize;
  camera->aspect = source->aspect;
  camera->depth = source->depth;
  // The copy stays off until the caller enables it. Only size, aspect, depth and layer are carried
  // over; other camera settings keep their defaults.
  camera->SetEnabled(false);
  object->SetLayer(sourceObject.Layer());
  // The source's world placement becomes the copy's local one under the source's parent.
  object->SetParent(sourceObject.Parent(), false);
  object->localPosition = sourceObject.Position();
  object->localRotation = sourceObject.Rotation();
  return camera;
}

}  // namespace client
