#pragma once

#include <functional>

#include "platform/engine/Object.h"
#include "platform/engine/ui/Elements.h"

namespace client::metagame {

// Placed on a heavy item of a long scroll: its owner checks it every frame against the visible
// band, and it switches the item off while it lies outside and on again when it comes back.
// While the owner lays out, the checks are paused and the item is on.
class CheckPositionOptimizationObject : public engine::Component {
 public:
  enum class OptimizationType : int { SetActive = 0, CanvasGroupAlpha = 1 };
  enum class State : int { Off = 0, On = 1 };

  OptimizationType type = OptimizationType::SetActive;
  State state = State::On;
  // For CanvasGroupAlpha; the item's own group (added when missing) when not set.
  engine::Ref<engine::CanvasGroup> canvasGroup;
  // Markers at the item's top and bottom edges; the item itself stands in for a missing one.
  engine::Ref<engine::SceneObject> topPosition;
  engine::Ref<engine::SceneObject> bottomPosition;

  // World-space y limits, compared as absolute values: the item is outside when its bottom is
  // nearer to 0 than the top limit or its top is farther than the bottom limit. The callback
  // runs (its failure logged) only when the item comes back on.
  void CheckPositionOutOfBounds(float topPosLimitY, float bottomLimit, const std::function<void()>& callback = {});
  void OnOptimizationReached(bool on);
  void PauseOptimization();
  void ResumeOptimization() { _checkPaused = false; }
  // Records a state without switching anything.
  void SetState(State value) { state = value; }
  [[nodiscard]] bool IsPaused() const { return _checkPaused; }

 protected:
  void Awake() override { Initialize(); }

 private:
  void Initialize();
  [[nodiscard]] float MarkerY(const engine::Ref<engine::SceneObject>& marker) const;

  bool _checkPaused = false;
  bool _initialized = false;
};

}  // namespace client::metagame
