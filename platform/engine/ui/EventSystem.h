#pragma once

#include <array>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"
#include "platform/engine/ui/PointerEvents.h"

namespace engine {

class Engine;
class EventSystem;

// Turns pointers (the mouse and 20 fingers) into pointer events on the topmost graphic under
// them, in draw order: canvases by sorting order, then hierarchy order, later drawn on top.
// Several may exist; the last one enabled is current, and only the current one processes input.
class EventSystem : public Component {
 public:
  static constexpr float DragThreshold = 10;

  ~EventSystem() override;
  [[nodiscard]] static EventSystem* Current();
  void Process(Engine& engine);
  // The topmost raycast target under a point, or none.
  [[nodiscard]] Graphic* RaycastTop(Vector2 screen) const;
  // Every raycast target in draw order (bottom first).
  void CollectTargets(std::vector<Graphic*>& out) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ProcessPointer(PointerEventData& data, bool down, bool held, bool up, Vector2 position);
  std::array<PointerEventData, 21> pointers_{};
  mutable std::vector<Graphic*> scratch_;
  mutable std::vector<Canvas*> canvases_;
};


}  // namespace engine
