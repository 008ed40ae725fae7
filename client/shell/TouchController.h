#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace client {

// One reusable touch record.
struct FlintTouch {
  engine::Vector2 deltaPosition;
  engine::Vector2 position;
  float deltaTime = 0;
  std::int32_t fingerId = 0;
  engine::TouchPhase phase = engine::TouchPhase::Began;
  std::int32_t tapCount = 0;
  // Cleared by every copy from a device touch; a consumer may set it to mark the touch used up.
  bool canceled = false;

  FlintTouch() = default;
  explicit FlintTouch(const engine::Touch& touch) { Set(touch); }
  void Set(const engine::Touch& touch);
  void Set(const FlintTouch& other) { *this = other; }
};

// What the controller reads: the device's touches and its left mouse button.
class ITouchSource {
 public:
  virtual ~ITouchSource() = default;
  [[nodiscard]] virtual int TouchCount() const = 0;
  [[nodiscard]] virtual engine::Touch GetTouch(int index) const = 0;
  [[nodiscard]] virtual bool GetMouseButton(int button) const = 0;
  [[nodiscard]] virtual engine::Vector3 MousePosition() const = 0;
};

// The engine's input of the current engine.
class EngineTouchSource final : public ITouchSource {
 public:
  [[nodiscard]] int TouchCount() const override;
  [[nodiscard]] engine::Touch GetTouch(int index) const override;
  [[nodiscard]] bool GetMouseButton(int button) const override;
  [[nodiscard]] engine::Vector3 MousePosition() const override;
};

// Turns the device's touches into a fixed array of reusable records; without touches the left
// mouse button stands in for finger 0. Its owner calls ReadInput once per frame.
class TouchController : public engine::Component {
 public:
  static constexpr int MAXTOUCHES = 20;
  static constexpr int MAXMOUSEFINGERCOUNT = 1;

  // Made with MAXTOUCHES records when the component is created, unless set before.
  std::vector<FlintTouch> touchArray;
  // The engine's input when unset.
  ITouchSource* source = nullptr;

  // The number of touches reported this frame, which may exceed the records: readers stop at the
  // smaller of the two.
  int ReadInput(float dt);
  void CleanTouches();

 protected:
  void Awake() override;

 private:
  [[nodiscard]] const ITouchSource& Source() const;
  std::array<bool, MAXMOUSEFINGERCOUNT> mousePressed_{};
  engine::Vector3 lastMousePosition_;
};

}  // namespace client
