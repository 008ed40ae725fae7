#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace engine {

class Engine;
class SceneObject;

// Drives a running engine the way a person would: finds objects by hierarchy path, reads what
// is shown, and taps, drags and presses back by feeding the device input that the event system
// turns into events. Never calls handlers directly.
class UiDriver {
 public:
  explicit UiDriver(Engine& engine) : engine_(engine) {}

  // "Root/Child/Grandchild" from a root of any loaded (or the persistent) scene; none when missing.
  [[nodiscard]] SceneObject* Find(std::string_view path) const;
  // Throws std::runtime_error naming the path when missing.
  [[nodiscard]] SceneObject& Require(std::string_view path) const;

  [[nodiscard]] bool IsActive(std::string_view path) const;
  // Active, on screen, and not faded out by its canvas groups.
  [[nodiscard]] bool IsVisible(std::string_view path) const;
  // A selectable that is interactable and the topmost target at its centre.
  [[nodiscard]] bool IsInteractable(std::string_view path) const;
  // The shown text of the Text on the object or its first child with one.
  [[nodiscard]] std::string TextOf(std::string_view path) const;

  // Finger down at the centre of the object, one frame, finger up, one frame. Throws when the
  // object is missing or not visible.
  void Tap(std::string_view path);
  void TapAt(Vector2 point);
  // Finger down at the object's centre, moved by delta over the frames, up.
  void Drag(std::string_view path, Vector2 delta, int frames = 5);
  // The platform back button: Escape down for a frame, then up.
  void PressBack();
  void RunFrames(int frames);

 private:
  Engine& engine_;
};

}  // namespace engine
