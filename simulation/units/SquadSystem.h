#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

// Updates every squad; a removed Squad frees its lists.
class SquadSystem : public ListedSystem, public ISignalOnComponentRemoved<Squad> {
 public:
  SquadSystem() : ListedSystem("SquadSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
  void OnRemoved(Frame& frame, EntityHandle entity, Squad* component) override;
};

// Updates every unit's followers; the follower list lives as long as its SubUnit component.
class SubUnitSystem : public ListedSystem, public ISignalOnComponentAdded<SubUnit>, public ISignalOnComponentRemoved<SubUnit> {
 public:
  SubUnitSystem() : ListedSystem("SubUnitSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
  void OnAdded(Frame& frame, EntityHandle entity, SubUnit* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, SubUnit* component) override;
};

}  // namespace sim
