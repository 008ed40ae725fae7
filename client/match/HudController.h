#pragma once

namespace engine {
class Canvas;
}

namespace client {

// What the HUD's pieces ask of the HUD controller, which implements it on its scene object.
class IHudController {
 public:
  virtual ~IHudController() = default;
  // HUD input (card and hero-portrait input) is ignored while set.
  [[nodiscard]] virtual bool InputDisabled() const = 0;
  // The HUD canvas; may be none.
  [[nodiscard]] virtual engine::Canvas* HudCanvas() const = 0;
  // The controller on an active object of the loaded scenes; none without one.
  [[nodiscard]] static IHudController* Find();
};

}  // namespace client
