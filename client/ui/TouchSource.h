#pragma once

#include <array>

#include "platform/engine/Input.h"

namespace client {

// The touch records a widget reads each frame: up to MaxTouches reusable records that the reader
// may change (a swipe cancels the record it fired on) until the next read or clean.
class ITouchSource {
 public:
  virtual ~ITouchSource() = default;
  // Fills the records for this frame; returns how many there are.
  virtual int ReadInput(float deltaTime) = 0;
  [[nodiscard]] virtual int Count() const = 0;
  [[nodiscard]] virtual engine::Touch& GetTouch(int index) = 0;
  // Forgets this frame's records.
  virtual void CleanTouches() = 0;
};

// Reads the engine's touches, or the left mouse button as one finger when there are none.
class InputTouchSource final : public ITouchSource {
 public:
  int ReadInput(float deltaTime) override;
  [[nodiscard]] int Count() const override { return count_; }
  [[nodiscard]] engine::Touch& GetTouch(int index) override { return records_.at(static_cast<std::size_t>(index)); }
  void CleanTouches() override { count_ = 0; }

 private:
  std::array<engine::Touch, engine::Input::MaxTouches> records_{};
  int count_ = 0;
  bool mouseWasDown_ = false;
  engine::Vector2 mouseLast_;
};

}  // namespace client
