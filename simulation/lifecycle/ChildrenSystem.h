#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

// Keeps parents' ranges and facing in step with their children; a removed Children component
// destroys the children still listed. An upgrade replaces a unit's non-dynamic children by the
// upgrade's; a tower skill adds its own once it is bought. A skill request the rules then refuse
// (no gold, already unlocked) adds nothing, so the handler answers the purchase, not the request.
class ChildrenSystem : public ListedSystem,
                       public ISignalOnComponentRemoved<sim::Children>,
                       public ISignalOnUnitUpgrade,
                       public ISignalOnTowerSkillPurchased {
 public:
  ChildrenSystem() : ListedSystem("ChildrenSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
  void OnRemoved(Frame& frame, EntityHandle entity, sim::Children* component) override;
  void OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) override;
  // Skills 0 and 1 are the first and the second.
  void OnTowerSkillPurchased(Frame& frame, EntityHandle tower, lockstep::FrameBool isFirstSkill) override;
};

}  // namespace sim
