/*
 * Turns the automatic layouts of a long scroll on for one frame and off again, and passes the
 * bounds check on to its items. BeginLayout and EndLayout work as a pair.
 */
#include "client/metagame/OptimizedScrollContent.h"

namespace client::metagame {

void OptimizedScrollContent::BeginLayout() {
  for (const auto& layout : layouts) {
    if (engine::Component* c = layout.Get()) c->SetEnabled(true);
  }
  for (const auto& item : items) {
    if (CheckPositionOptimizationObject* i = item.Get()) i->PauseOptimization();
  }
}

void OptimizedScrollContent::EndLayout() {
  for (const auto& layout : layouts) {
    // Layouts go off before the items resume, so an item that a later check switches off does not
    // make the layouts move its neighbours.
    if (engine::Component* c = layout.Get()) c->SetEnabled(false);
  }
  for (const auto& item : items) {
    if (CheckPositionOptimizationObject* i = item.Get()) i->ResumeOptimization();
  }
}

engine::Routine OptimizedScrollContent::LayOut() {
  BeginLayout();
  co_await engine::NextFrame{};
  EndLayout();
}

void OptimizedScrollContent::Check(float topPosLimitY, float bottomLimit, const std::function<void()>& callback) {
  for (const auto& item : items) {
    if (CheckPositionOptimizationObject* i = item.Get()) i->CheckPositionOutOfBounds(topPosLimitY, bottomLimit, callback);
  }
}

}  // namespace client::metagame
