#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

// Counts the sound requests carried by entities down and tells the client to play or stop them.
class SfxSystem : public ListedSystem, public ISignalOnDeath, public ISignalOnComponentRemoved<SfxInfo> {
 public:
  SfxSystem() : ListedSystem("SfxSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
  // The dead entity's request is announced as removed; the request itself is left as it is.
  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;
  // A looped request is stopped when its component goes.
  void OnRemoved(Frame& frame, EntityHandle entity, SfxInfo* component) override;
};

}  // namespace sim
