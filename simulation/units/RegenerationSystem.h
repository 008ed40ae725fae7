#pragma once

#include "simulation/core/SystemMakers.h"

namespace sim {

// Calls Regeneration::Update on every Regeneration, in entity order.
class RegenerationSystem : public ListedSystem {
 public:
  RegenerationSystem() : ListedSystem("RegenerationSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
};

}  // namespace sim
