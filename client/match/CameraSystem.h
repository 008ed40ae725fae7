#pragma once

#include <cstdint>
#include <functional>

#include "client/shell/CameraUtils.h"
#include "client/shell/ShakeCameraParameters.h"
#include "client/shell/Signal.h"
#include "client/shell/Singleton.h"
#include "platform/engine/Math.h"
#include "platform/engine/Tween.h"

namespace engine {
class Camera;
}  // namespace engine

namespace client {

class ClientEvents;

enum class CameraFit : std::int32_t { Height = 0, NoPan = 2 };

// The world corners of the part of the screen the board may use.
class IScreenSafeVisibleAreaProvider {
 public:
  virtual ~IScreenSafeVisibleAreaProvider() = default;
  [[nodiscard]] virtual engine::Vector3 GetMinPosition() const = 0;
  [[nodiscard]] virtual engine::Vector3 GetMaxPosition() const = 0;
};

// What framing reads of the HUD's safe area, in world units at the camera's current size.
class IHudSafeArea {
 public:
  virtual ~IHudSafeArea() = default;
  [[nodiscard]] virtual engine::Vector3 GetSize() const = 0;
  [[nodiscard]] virtual engine::Vector2 GetPositionOffset() const = 0;
};

// The match camera: the application's main camera looking at the stage. It frames the stage
// when the match scene is initialised, zooms and pans with tweens inside the stage bounds, and
// shakes. Zoom is a factor: 1 is the framed default, larger zooms in. Main thread only.
class CameraSystem : public SingletonBehaviour<CameraSystem>, public ICameraZoomRange {
 public:
  CameraFit fit = CameraFit::NoPan;
  bool _bindCameraToBounds = true;
  // Half-height of zoom factor 1, world units; a value not above 0 takes the camera's size when
  // the system wakes.
  float _defaultOrtographicSize = 0;
  // Below 0: the factor at which the whole stage fits.
  float _minZoomFactor = -1;
  float _maxZoomFactor = 2;
  // Optional; without it the visible area is the whole view.
  IScreenSafeVisibleAreaProvider* _screenVisibleArea = nullptr;
  // The HUD controller's safe area; framing waits for it (nothing happens while it is absent).
  IHudSafeArea* hudSafeArea = nullptr;
  // Screen pixels per world unit along x, refreshed on every size change once framed.
  float worldToScreenSizeFactor = 0;
  Signal<CameraSystem*> EventZoomCompleted;
  ShakeCameraParameters currentShakeParameters;

  // The main camera (MainCamera's, else the one the world is drawn through); none when absent.
  [[nodiscard]] static engine::Camera* GetCamera();

  // Half-height that shows a box of that size on the current screen.
  [[nodiscard]] float GetOrthographicSize(float width, float height) const;
  void InitCameraZoomAndPosition();
  void SetPosition(engine::Vector2 position, bool bindToBounds);
  [[nodiscard]] engine::Vector2 GetPosition() const;
  [[nodiscard]] engine::Vector3 GetDefaultPosition() const { return _defaultCameraPosition; }
  void SetBounds(const engine::Bounds& box) { _stageBounds = box; }
  [[nodiscard]] const engine::Bounds& GetStageBounds() const { return _stageBounds; }
  // At the origin, the size of the current view in world units.
  [[nodiscard]] engine::Rect ScreenExtents() const;
  [[nodiscard]] bool BindCameraToBounds() const { return _bindCameraToBounds; }
  void SetBindCameraToBounds(bool bind) { _bindCameraToBounds = bind; }

  // _minZoomFactor when it is 0 or more, else the fit-the-stage factor, computed once.
  [[nodiscard]] float MinZoom() const override;
  [[nodiscard]] float MaxZoom() const { return _maxZoomFactor; }
  [[nodiscard]] float MaxZoomFactor() const override { return MaxZoom(); }
  [[nodiscard]] float OrthograpicSizeToZoomFactor(float size) const { return _defaultOrtographicSize / size; }
  [[nodiscard]] float ZoomFactorToOrthograpicSize(float factor) const { return _defaultOrtographicSize / factor; }
  // Limited to MaxZoom, then raised to MinZoom (the lower limit wins when they cross).
  [[nodiscard]] float AdjustZoom(float factor) const;
  [[nodiscard]] engine::Vector2 BindCameraPositionToBounds(engine::Vector2 position) const;
  // The bound position the camera would have at the adjusted factor.
  [[nodiscard]] engine::Vector2 AdjustPositionWithZoom(engine::Vector2 position, float factor);

  // A factor at or below 0 changes nothing; one that would show more than the stage while bound
  // keeps the zoom as it is.
  void SetZoom(float factor);
  // Nothing for the current factor or one at or below 0; EventZoomCompleted at the end.
  void TweenZoom(float factor, float duration, engine::Ease easing, bool ignoreTimeScale);
  void TweenCamera(engine::Vector2 position, float duration, engine::Ease easing, bool restrictPosition, bool ignoreTimeScale);
  // A factor below 0 (or 0) pans without zooming.
  void TweenCameraAndZoomByTime(engine::Vector2 position, float factor, float duration, engine::Ease easing, bool ignoreTimeScale);
  void ShakeCamera(const ShakeCameraParameters& parameters, engine::Vector3 worldPosition);
  // Pans so that the box (relative to the position) lies inside the visible area; false, and
  // nothing moves, when it already does.
  bool AdjustCameraPositionToShowObject(engine::Vector2 position, const engine::MinMaxBounds& box);

  [[nodiscard]] bool IsAnimating() const { return _isAnimatingPosition || _isAnimatingZoom; }
  [[nodiscard]] float GetZoom() const { return _currentZoomFactor; }
  // 0 at MinZoom, 1 at MaxZoom; 0 when the two are equal.
  [[nodiscard]] float GetZoomAlpha() const;
  [[nodiscard]] engine::Vector3 GetMaxScreenPosition() const;
  [[nodiscard]] engine::Vector3 GetMinScreenPosition() const;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void OnZoomChange();
  void MoveCamera(engine::Vector2 position);
  [[nodiscard]] static engine::Vector2 ScreenSize();

  engine::Bounds _stageBounds;
  bool _isAnimatingPosition = false;
  bool _isAnimatingZoom = false;
  mutable float _minZoomFactorToFitStage = -1;
  float _currentZoomFactor = 1;
  std::function<void()> _onZoomChange;
  engine::Vector3 _defaultCameraPosition;
  int _tweenCameraId = -1;
  bool _shakingCamera = false;
  engine::Ref<engine::SceneObject> shakeOffsetObject;
  int _shakeTweenId = -1;
  engine::Vector2 _lastCameraPosition;
  engine::Ref<ClientEvents> hub_;
};

}  // namespace client
