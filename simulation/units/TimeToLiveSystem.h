#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// Calls TimeToLive::Update on every TimeToLive, in entity order.
class TimeToLiveSystem : public ListedSystem {
 public:
  TimeToLiveSystem() : ListedSystem("TimeToLiveSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
};

}  // namespace sim
