#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

// Drains every Health's damage queue once per tick (Health::Update, entity order), refills health
// when a respawn countdown completes and frees the queue of a removed Health. The stat signals
// need no answer: health follows the MaximumHealth stat in Update.
class HealthSystem : public ListedSystem,
                     public ISignalOnRespawnTimeCompleted,
                     public ISignalStatsModifierAdded,
                     public ISignalStatsModifierRemoved,
                     public ISignalOnComponentRemoved<Health> {
 public:
  HealthSystem() : ListedSystem("HealthSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
  void OnRespawnTimeCompleted(Frame& frame, EntityHandle entity) override;
  void StatsModifierAdded(Frame& frame, EntityHandle entity, EStatType type, StatModifier* modifier) override;
  void StatsModifierRemoved(Frame& frame, EntityHandle entity, EStatType type, StatModifier* modifier) override;
  void OnRemoved(Frame& frame, EntityHandle entity, Health* component) override;
};

}  // namespace sim
