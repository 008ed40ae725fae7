/*
 * Sizes and places the match camera over the stage, and runs its zoom, pan and shake. Awake finds
 * the stage's bounds, and InitCameraZoomAndPosition, run by the scene-initialized event, derives
 * the default size and the starting position from them. Later zooms, direct or tweened, go through
 * SetZoom, and movement goes through MoveCamera. _lastCameraPosition holds the position without
 * shake, and the shake swings around it. Tween callbacks hold a Ref to the system and test it,
 * since a tween can outlast the system.
 */
#include "client/match/CameraSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "client/match/ClientEvents.h"
#include "client/shell/MainCamera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/ui/Elements.h"

namespace client {
namespace {

constexpr const char* CameraBoundsName = "CameraBounds";
constexpr const char* ShakeOffsetName = "CameraShakeOffset";
// The quick menu's pan into view (the application's QuickMenuAdjustToCameraTime).
constexpr float AdjustToShowObjectTime = 0.4f;
// A view that fits the stage exactly may come out a rounding error larger; that is no overflow.
constexpr float FitTolerance = 1e-5f;

// Stands for no limit: extents of about 1.07 billion to each side leave BindCameraPositionToBounds
// nothing to correct in practice.
engine::Bounds UnboundedStage() {
  const float size = static_cast<float>(std::numeric_limits<std::int32_t>::max());
  return {{0, 0, 0}, {size * 0.5f, size * 0.5f, size * 0.5f}};
}

engine::Vector2 Lerp(engine::Vector2 a, engine::Vector2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

}  // namespace

engine::Camera* CameraSystem::GetCamera() {
  if (const MainCamera* main = MainCamera::Instance(); main != nullptr && main->Camera() != nullptr) return main->Camera();
  return engine::Camera::Main();
}

engine::Vector2 CameraSystem::ScreenSize() { return engine::Camera::ScreenSize(); }

void CameraSystem::Awake() {
  _stageBounds = UnboundedStage();
  std::vector<engine::SpriteRenderer*> sprites;
  engine::Engine::Get().FindObjectsOfType(sprites, true);
  // The first sprite of that name gives the bounds; without one the stage stays unbounded.
  for (const engine::SpriteRenderer* sprite : sprites) {
    if (sprite->Owner()->Name() == CameraBoundsName) {
      _stageBounds = sprite->GetBounds();
      break;
    }
  }
  if (_defaultOrtographicSize <= 0) {
    if (const engine::Camera* camera = GetCamera()) _defaultOrtographicSize = camera->orthographicSize;
  }
  _lastCameraPosition = GetPosition();
}

void CameraSystem::OnEnable() {
  hub_ = ClientEvents::Instance();
  hub_->EventGameSceneInitialized.Connect(Signal<>::Bind(this, &CameraSystem::InitCameraZoomAndPosition));
}

void CameraSystem::OnDisable() {
  // The hub it joined, never a new one made while the scene goes.
  if (ClientEvents* hub = hub_.Get()) hub->EventGameSceneInitialized.Disconnect(Signal<>::Bind(this, &CameraSystem::InitCameraZoomAndPosition));
  hub_ = nullptr;
}

void CameraSystem::OnDestroy() {
  if (engine::Engine* engine = engine::Engine::Current()) {
    engine->Tweens().Kill(_tweenCameraId);
    engine->Tweens().Kill(_shakeTweenId);
  }
  SingletonBehaviour<CameraSystem>::OnDestroy();
}

// The orthographic size, half the view's height, that shows an area of this width and height. For
// 20 by 10 on a 1920 by 1080 screen, h is 5 and w is 20 * 1080 / 1920 / 2 = 5.625: the larger one
// shows both, unless fit is Height, which settles for 5. The screen's width must not be 0.
float CameraSystem::GetOrthographicSize(float width, float height) const {
  const engine::Vector2 screen = ScreenSize();
  const float h = height * 0.5f;
  const float w = width * screen.y / screen.x * 0.5f;
  return w > h && fit != CameraFit::Height ? w : h;
}

void CameraSystem::InitCameraZoomAndPosition() {
  engine::Camera* camera = GetCamera();
  if (hudSafeArea == nullptr || camera == nullptr) return;
  // Every size below divides by the screen's width.
  const engine::Vector2 screen = ScreenSize();
  if (screen.x <= 0 || screen.y <= 0) return;
  const float stageWidth = _stageBounds.extents.x * 2;
  const float stageHeight = _stageBounds.extents.y * 2;
  camera->orthographicSize = GetOrthographicSize(stageWidth, stageHeight);
  // The safe area is read with the camera already sized to the bare stage; its size is then added
  // to the stage's and the camera's size computed again.
  const engine::Vector3 safe = hudSafeArea->GetSize();
  camera->orthographicSize = GetOrthographicSize(stageWidth + safe.x, stageHeight + safe.y);
  _defaultOrtographicSize = camera->orthographicSize;
  const engine::Vector2 offset = hudSafeArea->GetPositionOffset();
  // Not bound to the stage, since the offset and the added margin may carry the view past its
  // edge.
  SetPosition({_stageBounds.center.x + offset.x, _stageBounds.center.y + offset.y}, false);
  _onZoomChange = [this] { OnZoomChange(); };
  _onZoomChange();
  // Without an offset object ShakeCamera does nothing.
  if (!shakeOffsetObject) shakeOffsetObject = engine::Engine::Get().CreateObject(ShakeOffsetName);
}

void CameraSystem::OnZoomChange() {
  const engine::Camera* camera = GetCamera();
  if (camera == nullptr) return;
  // Screen pixels per world unit: the difference of two points cancels the camera's position. A
  // view 20 units wide on 1920 pixels gives 96.
  worldToScreenSizeFactor = camera->WorldToScreenPoint({1, 1, 0}).x - camera->WorldToScreenPoint({0, 0, 0}).x;
}

void CameraSystem::MoveCamera(engine::Vector2 position) {
  engine::Camera* camera = GetCamera();
  if (camera == nullptr) return;
  engine::SceneObject& object = *camera->Owner();
  // Keeps z, and leaves _lastCameraPosition to the caller: a shake moves the camera without
  // changing its resting position.
  object.SetPosition({position.x, position.y, object.Position().z});
}

void CameraSystem::SetPosition(engine::Vector2 position, bool bindToBounds) {
  if (bindToBounds) position = BindCameraPositionToBounds(position);
  MoveCamera(position);
  _lastCameraPosition = position;
  const engine::Camera* camera = GetCamera();
  _defaultCameraPosition = {position.x, position.y, camera != nullptr ? camera->Owner()->Position().z : 0};
}

engine::Vector2 CameraSystem::GetPosition() const {
  const engine::Camera* camera = GetCamera();
  if (camera == nullptr) return {};
  const engine::Vector3 p = camera->Owner()->Position();
  return {p.x, p.y};
}

engine::Rect CameraSystem::ScreenExtents() const {
  const engine::Camera* camera = GetCamera();
  const float size = camera != nullptr ? camera->orthographicSize : 0;
  const engine::Vector2 screen = ScreenSize();
  return {0, 0, 2 * size * screen.x / screen.y, 2 * size};
}

// An authored limit of 0 or more wins. Otherwise the limit is the default size divided by the size
// that shows the whole stage, computed once and kept: with a default of 6 and a stage of 20 by 10
// on 1920 by 1080, 6 / 5.625 is about 1.07.
float CameraSystem::MinZoom() const {
  if (_minZoomFactor >= 0) return _minZoomFactor;
  if (_minZoomFactorToFitStage < 0) {
    const engine::Vector2 screen = ScreenSize();
    const float half = std::max(_stageBounds.extents.y, _stageBounds.extents.x * 2 * screen.y / screen.x * 0.5f);
    _minZoomFactorToFitStage = _defaultOrtographicSize / half;
  }
  // A screen without width leaves nothing to fit: the authored limit stands.
  return _minZoomFactorToFitStage > 0 ? _minZoomFactorToFitStage : _minZoomFactor;
}

// The lower limit is applied last and so wins if the two cross: a minimum of 1.2 and a maximum of
// 1 give 1.2 for every factor.
float CameraSystem::AdjustZoom(float factor) const { return std::max(std::min(factor, MaxZoom()), MinZoom()); }

float CameraSystem::GetZoomAlpha() const {
  const float range = MaxZoom() - MinZoom();
  return range != 0 ? (_currentZoomFactor - MinZoom()) / range : 0;
}

// Moves p so that the view around it stays inside the stage. On a stage from -10 to 10, a view 12
// wide centred on 7 would reach 13, so p.x becomes 4. If the view is larger than the stage, the
// right and top tests, being last, decide.
engine::Vector2 CameraSystem::BindCameraPositionToBounds(engine::Vector2 p) const {
  if (!_bindCameraToBounds) return p;
  const engine::Rect extents = ScreenExtents();
  const float w = extents.width * 0.5f;
  const float h = extents.height * 0.5f;
  const float left = _stageBounds.center.x - _stageBounds.extents.x;
  const float right = _stageBounds.center.x + _stageBounds.extents.x;
  const float bottom = _stageBounds.center.y - _stageBounds.extents.y;
  const float top = _stageBounds.center.y + _stageBounds.extents.y;
  if (p.x - w < left) p.x = left + w;
  if (p.x + w > right) p.x = right - w;
  if (p.y - h < bottom) p.y = bottom + h;
  if (p.y + h > top) p.y = top - h;
  return p;
}

engine::Vector2 CameraSystem::AdjustPositionWithZoom(engine::Vector2 position, float factor) {
  engine::Camera* camera = GetCamera();
  const float adjusted = AdjustZoom(factor);
  if (camera == nullptr || factor <= 0 || adjusted <= 0) return BindCameraPositionToBounds(position);
  const float size = camera->orthographicSize;
  // ScreenExtents reads the camera's own size, so the size of the coming zoom is put on the camera
  // for this one call and then restored. The result is the position bound as it will be once the
  // zoom is reached.
  camera->orthographicSize = ZoomFactorToOrthograpicSize(adjusted);
  const engine::Vector2 bound = BindCameraPositionToBounds(position);
  camera->orthographicSize = size;
  return bound;
}

void CameraSystem::SetZoom(float factor) {
  engine::Camera* camera = GetCamera();
  if (camera == nullptr || factor <= 0) return;
  const float oldFactor = _currentZoomFactor;
  const float oldSize = camera->orthographicSize;
  factor = AdjustZoom(factor);
  if (factor <= 0) return;
  _currentZoomFactor = factor;
  camera->orthographicSize = ZoomFactorToOrthograpicSize(factor);
  if (_bindCameraToBounds) {
    const engine::Rect view = ScreenExtents();
    const float tolerance = 1 + FitTolerance;
    if (view.width > _stageBounds.extents.x * 2 * tolerance || view.height > _stageBounds.extents.y * 2 * tolerance) {
      camera->orthographicSize = oldSize;
      _currentZoomFactor = oldFactor;
    }
  }
  // While TweenZoom runs the position is left alone, so a pan started beside it follows its own
  // path.
  if (!_isAnimatingZoom) {
    const engine::Vector2 bound = BindCameraPositionToBounds(GetPosition());
    MoveCamera(bound);
    _lastCameraPosition = bound;
  }
  // A refused zoom has the old size back and raises no callback; before InitCameraZoomAndPosition
  // there is none to raise.
  if (camera->orthographicSize != oldSize && _onZoomChange) _onZoomChange();
}

void CameraSystem::TweenZoom(float factor, float duration, engine::Ease easing, bool ignoreTimeScale) {
  // Returns without EventZoomCompleted: a caller waiting for it hears nothing when the factor is
  // already reached.
  if (factor == _currentZoomFactor || factor <= 0) return;
  _isAnimatingZoom = true;
  const engine::Ref<CameraSystem> self(this);
  engine::Engine::Get()
      .Tweens()
      .To(_currentZoomFactor, factor, duration,
          [self](float value) {
            if (CameraSystem* system = self.Get()) system->SetZoom(value);
          })
      .SetEase(easing)
      .SetUpdate(ignoreTimeScale)
      .OnComplete([self] {
        CameraSystem* system = self.Get();
        if (system == nullptr) return;
        system->_isAnimatingZoom = false;
        system->EventZoomCompleted.Emit(system);
      });
}

void CameraSystem::TweenCamera(engine::Vector2 target, float duration, engine::Ease easing, bool restrictPosition, bool ignoreTimeScale) {
  ClientEvents::Instance()->EventMoveCameraStart.Emit();
  const engine::Vector2 from = GetPosition();
  if (restrictPosition) target = BindCameraPositionToBounds(target);
  _isAnimatingPosition = true;
  auto& tweens = engine::Engine::Get().Tweens();
  // The earlier pan is stopped, so two never pull the camera apart; the new one starts from where
  // the camera is now.
  tweens.Kill(_tweenCameraId);
  const engine::Ref<CameraSystem> self(this);
  engine::Tween& tween = tweens
                             .To(0, 1, duration,
                                 [self, from, target](float t) {
                                   CameraSystem* system = self.Get();
                                   if (system == nullptr) return;
                                   const engine::Vector2 p = Lerp(from, target, t);
                                   system->MoveCamera(p);
                                   // Kept up on each step, so a shake during the pan swings around
                                   // the moving position.
                                   system->_lastCameraPosition = p;
                                 })
                             .SetEase(easing)
                             .SetUpdate(ignoreTimeScale)
                             .OnComplete([self] {
                               if (CameraSystem* system = self.Get()) system->_isAnimatingPosition = false;
                             });
  _tweenCameraId = tween.Id();
}

void CameraSystem::TweenCameraAndZoomByTime(engine::Vector2 position, float factor, float duration, engine::Ease easing,
                                            bool ignoreTimeScale) {
  // A factor of 0 would be a view of infinite size: it pans like a negative one.
  const bool zooms = factor > 0;
  const engine::Vector2 target = zooms ? AdjustPositionWithZoom(position, factor) : position;
  const engine::Vector2 from = GetPosition();
  const engine::Vector2 delta = target - from;
  // The target is already bound for the final zoom, so TweenCamera must not bind it again at the
  // present one: on a stage from -10 to 10, a view now 16 wide allows centres up to 2, but 8 wide
  // at the end allows 6. A target already reached starts no pan.
  if (delta.SqrMagnitude() > std::numeric_limits<float>::epsilon()) TweenCamera(target, duration, easing, !zooms, ignoreTimeScale);
  if (zooms) TweenZoom(factor, duration, easing, ignoreTimeScale);
}

// Pans by just the overhang of the box, which is relative to p, and tells whether a pan was
// started. With p.x 3, box.max.x 2 and a screen edge at 4, dx is 1. When both sides overhang, the
// max side is tested first and decides.
bool CameraSystem::AdjustCameraPositionToShowObject(engine::Vector2 p, const engine::MinMaxBounds& box) {
  const engine::Vector3 max = GetMaxScreenPosition();
  const engine::Vector3 min = GetMinScreenPosition();
  float dx = 0;
  if (p.x + box.max.x > max.x) {
    dx = p.x + box.max.x - max.x;
  } else if (p.x + box.min.x < min.x) {
    dx = p.x + box.min.x - min.x;
  }
  float dy = 0;
  if (p.y + box.max.y > max.y) {
    dy = p.y + box.max.y - max.y;
  } else if (p.y + box.min.y < min.y) {
    dy = p.y + box.min.y - min.y;
  }
  if (dx == 0 && dy == 0) return false;
  const engine::Vector2 at = GetPosition();
  TweenCamera({at.x + dx, at.y + dy}, AdjustToShowObjectTime, engine::Ease::InOutSine, false, false);
  return true;
}

void CameraSystem::ShakeCamera(const ShakeCameraParameters& parameters, engine::Vector3 worldPosition) {
  engine::Camera* camera = GetCamera();
  if (!shakeOffsetObject || parameters.magnitude <= 0) return;
  if (parameters.onlyInsideCamera && !CameraUtils::IsInsideCamera(camera, worldPosition)) return;
  if (_shakingCamera) {
    // A shake during another raises the magnitude if stronger and starts the run again, but keeps
    // the first one's time and other parameters: 0.1 during 0.3 stays 0.3.
    currentShakeParameters.magnitude = std::max(currentShakeParameters.magnitude, parameters.magnitude);
  } else {
    currentShakeParameters = parameters;
    currentShakeParameters.offsetObject = shakeOffsetObject;
  }
  auto& tweens = engine::Engine::Get().Tweens();
  tweens.Kill(_shakeTweenId);
  _shakingCamera = true;
  const engine::Ref<CameraSystem> self(this);
  engine::Tween& tween = tweens
                             .To(0, 1, currentShakeParameters.time,
                                 [self](float v) {
                                   CameraSystem* system = self.Get();
                                   if (system == nullptr) return;
                                   // The swing shrinks as v grows: magnitude 0.4 at v 0.75 leaves
                                   // offsets of up to 0.1.
                                   const float a = (1 - v) * system->currentShakeParameters.magnitude;
                                   auto& random = engine::Engine::Get().GetRandom();
                                   const float x = random.Range(-a, a);
                                   const float y = random.Range(-a, a);
                                   if (engine::SceneObject* offset = system->currentShakeParameters.offsetObject.Get()) {
                                     offset->localPosition = {x, y, offset->localPosition.z};
                                   }
                                   // Added to the resting position, not the present one, so the
                                   // random steps do not pile up.
                                   system->MoveCamera(system->_lastCameraPosition + engine::Vector2{x, y});
                                 })
                             .OnComplete([self] {
                               CameraSystem* system = self.Get();
                               if (system == nullptr) return;
                               system->_shakingCamera = false;
                               system->MoveCamera(system->_lastCameraPosition);
                               system->_shakeTweenId = -1;
                             });
  _shakeTweenId = tween.Id();
}

// The visible area's own corner counts when one is set, otherwise the whole viewport's; without a
// camera it is the origin.
engine::Vector3 CameraSystem::GetMaxScreenPosition() const {
  if (_screenVisibleArea != nullptr) return _screenVisibleArea->GetMaxPosition();
  const engine::Camera* camera = GetCamera();
  return camera != nullptr ? camera->ViewportToWorldPoint({1, 1, 1}) : engine::Vector3{};
}

engine::Vector3 CameraSystem::GetMinScreenPosition() const {
  if (_screenVisibleArea != nullptr) return _screenVisibleArea->GetMinPosition();
  const engine::Camera* camera = GetCamera();
  return camera != nullptr ? camera->ViewportToWorldPoint({0, 0, 0}) : engine::Vector3{};
}

}  // namespace client
