#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

// Advances every animator once per tick while the match runs; resets animators as they are added,
// switches settings on unit upgrades and starts the idle of spawned units.
class AnimatorSystem : public ListedSystem,
                       public ISignalOnComponentAdded<Animator>,
                       public ISignalOnComponentRemoved<Animator>,
                       public ISignalOnUnitUpgrade,
                       public ISignalOnSpawn {
 public:
  AnimatorSystem() : ListedSystem("AnimatorSystem", lockstep::SystemKind::PerTick) {}

  // Stands still without a Gameplay or while its state is Deactivate or TutorialPhasePaused.
  void Update(Frame& frame) override;
  void OnAdded(Frame& frame, EntityHandle entity, Animator* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, Animator* component) override;
  void OnUnitUpgrade(Frame& frame, EntityHandle entity, const UpgradeUnitSettings& upgradeSettings) override;
  void OnSpawn(Frame& frame, EntityHandle entity) override;
};

}  // namespace sim
