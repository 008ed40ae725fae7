#pragma once

#include <functional>
#include <memory>

#include "client/ui/TouchSource.h"
#include "platform/engine/Routine.h"
#include "platform/engine/ui/Elements.h"

namespace client {

// Turns a one-finger stroke that starts inside a rectangle into one horizontal or vertical
// swipe callback with the stroke's signed screen distance (x right, y up), and tells whether
// the finger is dragging or has swiped.
class Swipe : public engine::Component {
 public:
  float threshold = 50;
  float isDraggingThreshold = 20;
  engine::Ref<engine::SceneObject> _swipeContainer;
  engine::Ref<engine::SceneObject> _ignoreContainer;
  engine::Ref<engine::Canvas> canvas;
  engine::Vector2 startTouchPosition;
  bool swipeActive = false;
  // The touch reader; the engine's input when none is set (the menu sets its touch controller).
  ITouchSource* touchController = nullptr;

  void ConfigureCallbacks(std::function<void(float)> onHorizontalSwipe, std::function<void(float)> onVerticalSwipe);
  // Leaves the vertical callback as it is.
  void ConfigureCallbacks(std::function<void(float)> onHorizontalSwipe);
  // At once when instant, otherwise at the end of the current frame.
  void EnableSwipe(bool instant);
  void DisableSwipe(bool instant);
  void SetBlockActive(bool value) { _swipeBlockedEnable = value; }
  void SetPrevent(bool value) { _preventSwipe = value; }
  void SetIsSwiping(bool value) { _isSwiping = value; }
  [[nodiscard]] bool GetIsSwiping() const { return _isSwiping; }
  [[nodiscard]] bool GetIsDragging() const { return _isDragging; }
  // -1 when no touch is tracked; a stroke needs its Began seen first.
  [[nodiscard]] int TrackedTouch() const { return _mousePressedInsideUIIndex; }

 protected:
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Routine EnableSwipeRoutine(bool value);
  [[nodiscard]] bool StartsInside(engine::Vector2 screen) const;
  std::function<void(float)> _onHorizontalSwipe;
  std::function<void(float)> _onVerticalSwipe;
  int _mousePressedInsideUIIndex = -1;
  bool _swipeBlockedEnable = false;
  bool _preventSwipe = false;
  bool _isDragging = false;
  bool _isSwiping = false;
  InputTouchSource inputTouches_;
};

}  // namespace client
