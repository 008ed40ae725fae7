#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

// Builds the shared shiny modifier at the start and frees it with its singleton.
class CreepShinyManagerSystem : public ListedSystem, public ISignalOnComponentRemoved<CreepShinyManager> {
 public:
  CreepShinyManagerSystem() : ListedSystem("CreepShinyManagerSystem", lockstep::SystemKind::SignalOnly) {}

  void OnInit(Frame& frame) override;
  void OnRemoved(Frame& frame, EntityHandle entity, CreepShinyManager* component) override;
};

}  // namespace sim
