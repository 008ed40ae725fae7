#pragma once

#include "client/match/CameraSystem.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class Camera;
class CanvasScaler;
class SceneObject;
}  // namespace engine

namespace client {

// The HUD's inner frame, the part of the screen left for the board: tells the camera system how
// much of the screen the HUD covers and how far the free area's centre lies from the screen's.
// In world units of the main camera at its current size.
class GameHudSafeArea : public engine::Component, public IHudSafeArea {
 public:
  // May be absent: both answers are then zero.
  engine::Ref<engine::SceneObject> safeArea;

  // Half the difference of the far and the near inset, per axis.
  [[nodiscard]] engine::Vector2 GetPositionOffset() const override;
  // The total inset, per axis; z 0.
  [[nodiscard]] engine::Vector3 GetSize() const override;
  // The world size of one screen pixel through the main camera; zero without a camera or screen.
  [[nodiscard]] static engine::Vector2 ScreenToWorldScale();
  [[nodiscard]] static engine::Camera* WorldCamera() { return CameraSystem::GetCamera(); }

 private:
  struct Insets {
    engine::Vector2 near;  // |offsetMin|, scaled
    engine::Vector2 far;   // |offsetMax|, scaled
    engine::Vector2 sizeDelta;
    bool overlay = true;
  };
  [[nodiscard]] bool Read(Insets& insets) const;
};

// Chooses the canvas scaler's width-or-height match for the screen's shape when loaded: tablets
// 0.65 (or their override), 16:9-or-wider portraits 0 (or their override), others 0.
class CanvasScalerMatcher : public engine::Component {
 public:
  static constexpr float IpadMatch = 0.65f;
  // Below 0: no override.
  float overrideIpadMatch = -1;
  float override169Match = -1;

  // The match for the current screen.
  [[nodiscard]] float MatchForScreen() const;

 protected:
  void Awake() override;
};

// Shrinks a canvas root to the screen's safe area when it starts: all of the horizontal insets,
// 69 % of the vertical ones.
class NotchSafeAreaAdjust : public engine::Component {
 public:
  static constexpr engine::Vector2 SafeAreaFactor{1.0f, 0.69f};
  engine::Ref<engine::SceneObject> canvasRoot;

  // The root's anchors for a safe area (pixels) on a screen of that size.
  static void AnchorsFor(engine::Rect safe, engine::Vector2 screen, engine::Vector2& anchorMin, engine::Vector2& anchorMax);

 protected:
  void Start() override;
};

// Creates the HUD controller from its template when the loaded scenes have none.
class GameUISpawner : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> prefab;
  bool disabled = false;

 protected:
  void Awake() override;
};

// A button handler that does nothing.
class RestartButtonView : public engine::Component {
 public:
  void OnClick() {}
};

}  // namespace client
