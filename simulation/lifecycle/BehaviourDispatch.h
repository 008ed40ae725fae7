#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/combat/Abilities.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {
class Frame;
class IConfiguration;
}

// The dispatch of the operations every unit behaviour answers: a switch over the union's tag, each
// case calling that member's own operations (the ability's, the special attacks' and the spawners'
// own code, the drag reactions'). A member without an operation does only what the dispatch itself
// defines. Each works on the list entry's working copy but for the staged run's parts (UpdateAlone,
// TryRunAlone, SearchAlone), which the scheduling calls on the stored entry: they change nothing but
// the ability (its own lists included), the unit's main range and (SearchAlone) the generator, stun
// no unit, and reach neither the unit's behaviour list nor, but for SearchAlone's target lists, the
// heap's allocator.
namespace sim::lifecycle {

// Frees the lists the stored member owns and zeroes their handles.
void Deinitialize(Frame& frame, UnitBehavior& behavior);
// The member's own set-up when the list is built, and its per-level values from its node.
void Initialize(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity);
void Configure(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity, const IConfiguration& configuration);
void Update(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity);
// True when the behaviour started or is still running.
bool Run(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
         std::uint8_t level, std::uint8_t upgradeLevel);
// Runs at once when it can, whatever else the unit is doing (an ability, a spawner).
bool TryRunNow(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
               std::uint8_t level, std::uint8_t upgradeLevel);
void StopRunning(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity);
void OnStunned(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity);
void OnDeath(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity);
void OnUpgradeUnit(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity);
void OnDragEnded(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity, lockstep::FixedVector3 position);
void OnDestinationReached(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity);

// Update for the stored ability itself, no copy: false, having done nothing, for another member
// (its update may reach further). unit is the entity's Unit as a look-up would find it now, or
// null to have it looked up.
bool UpdateAlone(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity, Unit* unit);
// The start of Run on the stored ability: false when Run has more to do, otherwise Run's result in
// `ran`. `stunned`: the entity is a unit and stunned, as the caller knows.
bool TryRunAlone(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity, bool stunned, bool& ran);
// After TryRunAlone left Run undecided: an ability's idle search where it reads only the board, on
// the stored behaviour (Abilities::SearchAlone); Undecided, having done nothing, otherwise.
AloneRun SearchAlone(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
                     bool& ran);
// Run, after TryRunAlone (and SearchAlone) left it at `reached`: the rest of the run, no part twice.
bool RunFrom(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
             std::uint8_t level, std::uint8_t upgradeLevel, AloneRun reached);

}  // namespace sim::lifecycle
