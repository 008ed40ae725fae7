#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

// Allocates and sets up a UnitStats when it is added, frees its lists when it is removed.
class UnitStatsSystem : public ListedSystem,
                        public ISignalOnComponentAdded<UnitStats>,
                        public ISignalOnComponentRemoved<UnitStats> {
 public:
  UnitStatsSystem() : ListedSystem("UnitStatsSystem", lockstep::SystemKind::SignalOnly) {}

  void OnAdded(Frame& frame, EntityHandle entity, UnitStats* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, UnitStats* component) override;
};

}  // namespace sim
