#include "simulation/rules/PerksSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/core/GatheredEntities.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

void PerksSystem::OnPlayerInitialized(Frame& frame, PlayerIndex player, EntityHandle entity) {
  frame.Entities().AddOrGet<PerksManager>(entity).Initialize(frame, player);
}

// Each manager covers every perk of the match, so with two players every perk runs, and resets,
// twice per change.
void PerksSystem::OnGameplayStateChanged(Frame& frame, EGameplayState newState) {
  if (newState == EGameplayState::Match) {
    for (const EntityHandle manager : EntitiesWith<PerksManager>(frame.Entities())) PerksManager::OnApplyEffect(frame, manager);
  } else if (newState == EGameplayState::WaveModifierSelection) {
    for (const EntityHandle manager : EntitiesWith<PerksManager>(frame.Entities())) PerksManager::OnResetEffects(frame, manager);
  }
}

// No perk is added while a unit event is forwarded, so the walk's references stay valid.
void PerksSystem::OnSpawnCompleted(Frame& frame, EntityHandle entity) {
  frame.Entities().ForEach<Perk>([&](EntityHandle owner, Perk& perk) { perk.OnUnitSpawn(frame, owner, entity); });
}

void PerksSystem::OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) {
  frame.Entities().ForEach<Perk>([&](EntityHandle owner, Perk& perk) { perk.OnUnitDeath(frame, owner, entity, killer); });
}

void PerksSystem::OnSpellUnitSpawned(Frame& frame, EntityHandle spellEntity, PlayerIndex playerOwner) {
  if (!frame.Entities().Has<UnitStats>(spellEntity)) return;
  frame.Entities().ForEach<Perk>([&](EntityHandle, Perk& perk) {
    if (perk.Player == playerOwner) perk.ApplySpellUnitBonus(frame, spellEntity);
  });
}

void PerksSystem::OnRemoved(Frame& frame, EntityHandle entity, Perk* component) { component->Deinitialize(frame, entity); }

}  // namespace sim
