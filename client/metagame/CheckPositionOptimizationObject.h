#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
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

// The owner side of a long scroll: its optimised items and its automatic layout components
// (layout groups, size fitters), which stay off except while the owner lays out.
class OptimizedScrollContent {
 public:
  std::vector<engine::Ref<CheckPositionOptimizationObject>> items;
  std::vector<engine::Ref<engine::Component>> layouts;

  // Layouts on and every item paused (so on), for the layouts to see every item.
  void BeginLayout();
  // Layouts off and the checks resumed; the next check switches items off again.
  void EndLayout();
  // BeginLayout, one frame for the layouts to run, EndLayout.
  engine::Routine LayOut();
  // The per-frame band check of every item.
  void Check(float topPosLimitY, float bottomLimit, const std::function<void()>& callback = {});
};

}  // namespace client::metagame
