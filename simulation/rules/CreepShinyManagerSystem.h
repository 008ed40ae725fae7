#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

// Builds the shared shiny modifier at the start and frees it with its singleton; a shiny creep's
// mark goes onto the unit a polymorph replaces it with.
class CreepShinyManagerSystem : public ListedSystem,
                                public ISignalOnComponentRemoved<CreepShinyManager>,
                                public ISignalOnUnitPolymorphed {
 public:
  CreepShinyManagerSystem() : ListedSystem("CreepShinyManagerSystem", lockstep::SystemKind::SignalOnly) {}

  void OnInit(Frame& frame) override;
  void OnRemoved(Frame& frame, EntityHandle entity, CreepShinyManager* component) override;
  void OnUnitPolymorphed(Frame& frame, EntityHandle unit, EntityHandle replacement) override;
};

}  // namespace sim
