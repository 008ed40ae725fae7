#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// Calls FadeIn::Update on every FadeIn, in entity order.
class FadeInSceneSystem : public ListedSystem {
 public:
  FadeInSceneSystem() : ListedSystem("FadeInSceneSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
};

}  // namespace sim
