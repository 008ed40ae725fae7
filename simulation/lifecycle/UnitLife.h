#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {
class Frame;
class UnitSettings;
}

// A unit's life: its set-up and removal, the scheduling of its behaviours, its stuns and its death
// (the Unit component's reads and plain state changes are the units', simulation/units/UnitMethods.h).
// Operations taking the entity expect it to carry the Unit passed.
namespace sim::lifecycle {

// Fills the unit from its settings and adds or initialises the components the settings ask for.
// level and upgradeLevel are 1 or more (CreateUnit raises 0 to 1).
void Initialize(Frame& frame, Unit& unit, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                const UnitSettings& settings, std::uint8_t level, std::uint8_t upgradeLevel, lockstep::EntityHandle source,
                ESpawnerType spawnerType);
// Frees the behaviour list and the four event-action lists.
void Deinitialize(Frame& frame, Unit& unit);

// Builds the behaviour list: UnitBehaviors then Abilities, ids from 1 (a SpawnOnDeath gets 0),
// sorted by the authored Priority field.
void InitializeBehaviours(Frame& frame, Unit& unit, lockstep::EntityHandle entity, const UnitSettings& settings);
void InitializeEvents(Frame& frame, Unit& unit, const UnitSettings& settings);
// Stable insertion sort on the raw Priority field, whatever OverridePriority says.
void SortBehaviorByPriority(Frame& frame, lockstep::ListPtr<UnitBehavior> list);
void DeinitializeBehaviours(Frame& frame, Unit& unit);
// As DeinitializeBehaviours, letting each behaviour react to the upgrade before it is dropped.
void DeinitializeBehavioursOnUpgrade(Frame& frame, Unit& unit, lockstep::EntityHandle entity);
// The event actions of the spawn's start and end and of damage received, in list order; the
// spawn's end then announces a tower.
void OnUnitSpawn(Frame& frame, Unit& unit, lockstep::EntityHandle entity);
void OnUnitSpawnCompleted(Frame& frame, Unit& unit, lockstep::EntityHandle entity);
void OnUnitDamageReceived(Frame& frame, Unit& unit, lockstep::EntityHandle entity);

// First pass of UnitSystem: leaves Spawning once no Spawn is left, then the active-state pass.
void Update(Frame& frame, Unit& unit, lockstep::EntityHandle entity);
void UpdateActiveState(Frame& frame, Unit& unit, lockstep::EntityHandle entity);
// Second pass of UnitSystem: offers behaviours a start.
void LateUpdate(Frame& frame, Unit& unit, lockstep::EntityHandle entity);
void TryRunBehaviour(Frame& frame, Unit& unit, lockstep::EntityHandle entity, std::int32_t behaviourIndex,
                     bool checkPreconditions);

// One stun more or one less (never below 0), with the side effects of the resulting state.
void SetStunned(Frame& frame, Unit& unit, lockstep::EntityHandle entity, bool value);
// Disables every behaviour (the match has ended).
void DisableBehaviours(Frame& frame, Unit& unit, lockstep::EntityHandle entity);

// Death sequence: stops and notifies the behaviours, then (unless PreventDestroy) the death
// animation or destruction; the kill-to-win mark goes to the owner's opponent.
void OnDeath(Frame& frame, lockstep::EntityHandle entity);
void OnRespawnCompleted(Frame& frame, Unit& unit, lockstep::EntityHandle entity);
void OnPathCompleted(Frame& frame, Unit& unit, lockstep::EntityHandle entity);
void OnDragEnded(Frame& frame, Unit& unit, lockstep::EntityHandle entity, lockstep::FixedVector2 worldPosition);
void OnDestinationReached(Frame& frame, Unit& unit, lockstep::EntityHandle entity);

}  // namespace sim::lifecycle
