#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// Calls SpawnDelay::Update on every SpawnDelay, in entity order.
class SpawnDelaySystem : public ListedSystem {
 public:
  SpawnDelaySystem() : ListedSystem("SpawnDelaySystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
};

}  // namespace sim
