/*
 * Forwards the tick and the removal of a Health to the component's own methods, and restores full
 * health when a respawn completes.
 */
#include "simulation/units/HealthSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void HealthSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Health>([&](EntityHandle entity, Health& health) { health.Update(frame, entity); });
}

void HealthSystem::OnRespawnTimeCompleted(Frame& frame, EntityHandle entity) {
  // The signal carries just an entity, so one without a Health is skipped.
  if (auto* health = frame.Entities().TryGet<Health>(entity)) health->CurrentHealth = health->MaxHealth;
}

void HealthSystem::StatsModifierAdded(Frame&, EntityHandle, EStatType, StatModifier*) {}

void HealthSystem::StatsModifierRemoved(Frame&, EntityHandle, EStatType, StatModifier*) {}

void HealthSystem::OnRemoved(Frame& frame, EntityHandle, Health* component) { component->Deinitialize(frame); }

}  // namespace sim
