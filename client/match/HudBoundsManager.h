#pragma once

#include <array>
#include <vector>

#include "client/shell/Singleton.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace engine {
class Canvas;
}

namespace client {

class HudBoundsManager;

// Whether the screen point (pixels) lies on the rectangle transform. A screen-overlay canvas (or
// none) compares the point with the rectangle as it is; any other turns the point into a world
// position through the canvas's camera first.
[[nodiscard]] bool RectContainsScreenPoint(const engine::Canvas* canvas, const engine::SceneObject& rect, engine::Vector2 screenPoint);

// A HUD element whose screen areas the board input leaves alone.
class IHudElementBounds {
 public:
  virtual ~IHudElementBounds() = default;
  // True when the screen point (pixels) lies on the element.
  [[nodiscard]] virtual bool IsBlocked(engine::Vector2 screenPoint) const = 0;
  // Appends the element's rectangles.
  virtual void GetBounds(std::vector<engine::Rect>& rects) const = 0;
  // True when the element must not push other elements away.
  [[nodiscard]] virtual bool IgnoreAdjustPosition() const = 0;
};

// Carried by a HUD element: registers its rectangles while it is enabled.
class HudElementBounds : public engine::Component, public IHudElementBounds {
 public:
  // The element's areas: rectangle transforms.
  std::vector<engine::Ref<engine::SceneObject>> bounds;
  bool ignoreAdjustPosition = false;

  [[nodiscard]] bool IsBlocked(engine::Vector2 screenPoint) const override;
  void GetBounds(std::vector<engine::Rect>& rects) const override;
  [[nodiscard]] bool IgnoreAdjustPosition() const override { return ignoreAdjustPosition; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Ref<engine::Canvas> canvas_;
  engine::Ref<HudBoundsManager> hudBoundsManager_;
};

// The scene's registry of the HUD rectangles now shown. Created on first access.
class HudBoundsManager : public SingletonBehaviour<HudBoundsManager> {
 public:
  // Each element is listed once, in registration order.
  void RegisterBounds(IHudElementBounds* element);
  void UnregisterBounds(IHudElementBounds* element);
  // True at the first listed element that holds the screen point; false for an empty list.
  [[nodiscard]] bool IsBlocked(engine::Vector2 screenPoint) const;
  // Where a world-space element (a rectangle transform) must go so that its rectangle clears the
  // HUD rectangles of the elements that do not ignore adjusting: a rectangle in the upper half
  // pushes it down, one in the lower half up, one across the middle sideways. Moves nothing.
  // Assumes the HUD's canvas units are screen pixels.
  [[nodiscard]] engine::Vector3 AdjustPosition(const engine::SceneObject& rectTransform);

  [[nodiscard]] const std::vector<IHudElementBounds*>& Elements() const { return hudElements_; }

 private:
  std::vector<IHudElementBounds*> hudElements_;
  std::vector<engine::Rect> rects_;
};

}  // namespace client
