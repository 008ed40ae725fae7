#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// Calls Respawn::Update on every Respawn, in entity order.
class RespawnSystem : public ListedSystem {
 public:
  RespawnSystem() : ListedSystem("RespawnSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
};

}  // namespace sim
