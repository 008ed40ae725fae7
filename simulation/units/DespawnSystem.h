#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// Calls Despawn::Update on every Despawn, in entity order.
class DespawnSystem : public ListedSystem {
 public:
  DespawnSystem() : ListedSystem("DespawnSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
};

}  // namespace sim
