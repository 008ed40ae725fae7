#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/engine/Math.h"

namespace engine {

enum class TouchPhase : int { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
  // Seconds since this touch last changed (its position or phase); 0 on Began.
  float deltaTime = 0;
  // Taps in a row of this finger: a touch beginning within MultiTapSeconds of the last tap's
  // end and MultiTapDistance of its place counts on from it, any other starts at 1.
  int tapCount = 1;
};

enum class Key : int { Escape = 0, Return, Space, Backspace, Q, Count };

// Device state for one frame. The presenter (or a test) writes the raw state; BeginFrame turns
// it into the frame's touches, "went down this frame" flags and mouse state.
class Input {
 public:
  static constexpr int MaxTouches = 20;
  static constexpr float MultiTapSeconds = 0.5f;
  static constexpr float MultiTapDistance = 40;

  // Raw device state, as last reported.
  void SetKey(Key key, bool down) { keysRaw_[static_cast<int>(key)] = down; }
  void SetMouse(Vector2 position, bool leftDown) {
    mouseRaw_ = position;
    mouseLeftRaw_ = leftDown;
    mousePresent_ = true;
  }
  // A finger (0..19) down at a position, or lifted.
  void SetFinger(int finger, bool down, Vector2 position = {});

  [[nodiscard]] bool GetKey(Key key) const { return keys_[static_cast<int>(key)]; }
  [[nodiscard]] bool GetKeyDown(Key key) const {
    return keys_[static_cast<int>(key)] && !keysBefore_[static_cast<int>(key)];
  }
  // Virtual buttons: "Cancel" is Escape (the platform's back button), "Submit" is Return.
  [[nodiscard]] bool GetButtonDown(std::string_view button) const;

  [[nodiscard]] bool MousePresent() const { return mousePresent_; }
  [[nodiscard]] Vector2 MousePosition() const { return mouse_; }
  [[nodiscard]] bool GetMouseButton(int button) const { return button == 0 && mouseLeft_; }
  [[nodiscard]] bool GetMouseButtonDown(int button) const { return button == 0 && mouseLeft_ && !mouseLeftBefore_; }
  [[nodiscard]] bool GetMouseButtonUp(int button) const { return button == 0 && !mouseLeft_ && mouseLeftBefore_; }

  [[nodiscard]] int TouchCount() const { return touchCount_; }
  [[nodiscard]] const Touch& GetTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
  bool multiTouchEnabled = true;

  // `now` is the frame's unscaled time in seconds, for the touches' deltaTime and tapCount.
  void BeginFrame(double now = 0);

 private:
  struct Finger {
    bool down = false;
    bool wasDown = false;
    Vector2 position;
    Vector2 last;
    double changedAt = 0;
    double lastTapEnd = -1;
    Vector2 lastTapPosition;
    int tapCount = 0;
  };
  std::array<bool, static_cast<int>(Key::Count)> keysRaw_{};
  std::array<bool, static_cast<int>(Key::Count)> keys_{};
  std::array<bool, static_cast<int>(Key::Count)> keysBefore_{};
  Vector2 mouseRaw_;
  bool mouseLeftRaw_ = false;
  Vector2 mouse_;
  bool mouseLeft_ = false;
  bool mouseLeftBefore_ = false;
  bool mousePresent_ = false;
  std::array<Finger, MaxTouches> fingers_{};
  std::array<Touch, MaxTouches> touches_{};
  int touchCount_ = 0;
};

}  // namespace engine
