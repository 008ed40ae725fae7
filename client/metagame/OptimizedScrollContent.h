#pragma once

#include <functional>
#include <vector>

#include "client/metagame/CheckPositionOptimizationObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace client::metagame {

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
