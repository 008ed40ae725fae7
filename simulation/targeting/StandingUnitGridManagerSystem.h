#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {

// Owns the standing-unit grid singleton and rebuilds it on every eighth tick.
class StandingUnitGridManagerSystem : public ListedSystem,
                                      public ISignalOnComponentAdded<StandingUnitGridManager>,
                                      public ISignalOnComponentRemoved<StandingUnitGridManager> {
 public:
  static constexpr std::int32_t RebuildInterval = 8;
  StandingUnitGridManagerSystem() : ListedSystem("StandingUnitGridManagerSystem", lockstep::SystemKind::PerTick) {}
  void OnInit(Frame& frame) override;
  void Update(Frame& frame) override;
  // Allocates the four maps (capacity 8) where the handles are still 0.
  void OnAdded(Frame& frame, EntityHandle entity, StandingUnitGridManager* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, StandingUnitGridManager* component) override;
};

}  // namespace sim
