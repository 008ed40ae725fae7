/*
 * Connects the match's events to the stage randomizers. Entering the Match state runs their
 * behaviours and entering WaveModifierSelection resets them, both by way of the managers. Spawns,
 * deaths and purchases go straight to each StageRandomizer in the store, whichever player caused
 * them. The system keeps no state of its own, and a randomizer's removal ends with its behaviour
 * being deinitialized.
 */
#include "simulation/rules/StageRandomizersSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/core/GatheredEntities.h"
#include "simulation/rules/GeneratedRecords.h"

namespace sim {

void StageRandomizersSystem::OnGameplayStateChanged(Frame& frame, EGameplayState newState) {
  // Other states neither run nor reset anything, so effects carry on through them.
  if (newState != EGameplayState::Match && newState != EGameplayState::WaveModifierSelection) return;
  // Managers are gathered before the loop because the behaviours run inside it may change the
  // store.
  for (const EntityHandle manager : EntitiesWith<StageRandomizerManager>(frame.Entities())) {
    if (newState == EGameplayState::Match) {
      StageRandomizerManager::OnApplyEffect(frame, manager);
    } else {
      StageRandomizerManager::OnResetEffects(frame, manager);
    }
  }
}

// No randomizer is added while an event is forwarded, so the walk's references stay valid.
void StageRandomizersSystem::OnSpawnCompleted(Frame& frame, EntityHandle entity) {
  // Here `owner` is the randomizer's entity and `entity` the unit that spawned.
  frame.Entities().ForEach<StageRandomizer>(
      [&](EntityHandle owner, StageRandomizer& randomizer) { randomizer.OnUnitSpawn(frame, owner, entity); });
}

void StageRandomizersSystem::OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) {
  frame.Entities().ForEach<StageRandomizer>(
      [&](EntityHandle owner, StageRandomizer& randomizer) { randomizer.OnUnitDeath(frame, owner, entity, killer); });
}

void StageRandomizersSystem::HolderBought(Frame& frame, PlayerIndex player, EntityHandle holder) {
  // The holder's buyer is passed along, but the randomizer's own entity is not needed by this
  // handler.
  frame.Entities().ForEach<StageRandomizer>(
      [&](EntityHandle, StageRandomizer& randomizer) { randomizer.OnHolderBought(frame, holder, player); });
}

void StageRandomizersSystem::OnTowerBought(Frame& frame, PlayerIndex player, EntityHandle tower) {
  frame.Entities().ForEach<StageRandomizer>(
      [&](EntityHandle owner, StageRandomizer& randomizer) { randomizer.OnTowerBought(frame, owner, tower, player); });
}

void StageRandomizersSystem::OnRemoved(Frame& frame, EntityHandle entity, StageRandomizer* component) {
  // The component is handed over by the removal, so its player and behaviour can still be read
  // here without a lookup.
  component->Deinitialize(frame, entity);
}

}  // namespace sim
