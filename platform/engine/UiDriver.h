#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace engine {

class Engine;
class ManualClock;
class SceneObject;

// Drives a running engine the way a person would: finds objects by hierarchy path, reads what
// is shown, and taps, drags and presses back by feeding the device input that the event system
// turns into events. Never calls handlers directly. Every frame the driver runs goes through
// its frame step: by default Engine::RunFrame, on a standing manual clock first advanced by
// FrameSeconds.
class UiDriver {
 public:
  static constexpr double FrameSeconds = 1.0 / 60.0;
  explicit UiDriver(Engine& engine);
  UiDriver(Engine& engine, ManualClock& clock);

  // Replaces how one driver frame runs (it must run exactly one engine frame).
  void SetFrameStep(std::function<void()> step);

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
  // The same from a screen point; with hold the finger stays down where it got to for a frame in
  // place of the release (ReleaseHeld lifts it).
  void DragAt(Vector2 start, Vector2 delta, int frames = 5, bool hold = false);
  // Finger 0 up where it is, one frame.
  void ReleaseHeld();
  // The platform back button: Escape down for a frame, then up.
  // One finger (0..19) along a polyline of screen points: down at the first point for a frame,
  // then along the line, evenly by length, over the frames (the last frame at the last point),
  // then up for a frame. Other fingers keep their state. Throws std::invalid_argument for an
  // empty line or a finger outside 0..19.
  void Stroke(int finger, const std::vector<Vector2>& points, int frames);
  // A finger held down at a point (it reports from the next frame on) until Release; no frame runs.
  void Press(int finger, Vector2 point);
  void Release(int finger);
  void PressBack();
  void RunFrames(int frames);
  // The app into the background (pause notification true), the frames run, and back (false);
  // the return is sent even when a frame throws.
  void Pause(int frames);

  enum class Await { Visible, Active };
  // Runs frames until the object at the path is visible (or active), checking before each
  // frame; the frames run. Throws std::runtime_error naming the path, the state awaited and the
  // frame limit when it is not reached within maxFrames.
  int RunUntil(std::string_view path, int maxFrames, Await await = Await::Visible);
  // The same for a condition, named in the error by what.
  int RunUntil(const std::function<bool()>& condition, int maxFrames, std::string_view what);

  // Writes the presenter's last drawn frame as PNG. Throws std::runtime_error when the engine
  // has no presenter or the file cannot be written.
  void Screenshot(const std::filesystem::path& file) const;

  [[nodiscard]] Engine& GetEngine() const { return engine_; }

 private:
  void Frame();

  Engine& engine_;
  std::function<void()> frameStep_;
};

}  // namespace engine
