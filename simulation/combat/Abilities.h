#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;

// How far a behaviour's run got on the stored entry, before any copy: nothing decided; an idle
// ability's search found targets (the start's remaining checks and steps are left); the run decided.
enum class AloneRun : std::uint8_t { Undecided, Searched, Decided };

// The data-driven ability: how it finds targets, starts, performs, loops and ends. Every operation
// works on the caller's copy of the list entry (the unit writes it back), and `entity` is the unit
// that owns the ability.
namespace Abilities {

void Initialize(Frame& frame, lockstep::EntityHandle entity, UnitBehavior_Ability& ability);
// Frees the ability's lists, its targeting's sorters and conditions included, and zeroes them.
void Deinitialize(Frame& frame, UnitBehavior_Ability& ability);
// Per-level values from the ability's own node, for the unit's level and upgrade level.
void Configure(Frame& frame, lockstep::EntityHandle entity, UnitBehavior_Ability& ability,
               const IConfiguration& configuration);
// The unit's main range, then the cycle and cooldown clocks (in Match and WaveCountdown only).
// unit is the entity's Unit as a look-up would find it now, or null to have it looked up.
void Update(Frame& frame, UnitBehavior_Ability& ability, lockstep::EntityHandle entity, Unit* unit);
// Starts an idle ability or advances an active one; true while it is active. The same as
// DecideRunAlone, then (when undecided) RunFrom.
bool Run(Frame& frame, UnitBehavior_Ability& ability, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
         std::uint8_t level, std::uint8_t upgradeLevel);
// Run from where the parts alone left it: Undecided after DecideRunAlone, Searched after
// SearchAlone found targets.
bool RunFrom(Frame& frame, UnitBehavior_Ability& ability, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
             std::uint8_t level, std::uint8_t upgradeLevel, AloneRun reached);
// The part of Run that ends before any search, step or effect (a refusal, an idle ability still
// in cooldown or waiting for its search's tick): it reads the unit and changes only the ability's
// own fields and target lists. True when it decided the run, with Run's result in `ran`; false,
// having changed nothing, when Run has more to do.
bool DecideRunAlone(Frame& frame, UnitBehavior_Ability& ability, lockstep::EntityHandle entity, bool& ran);
// The same, for a caller that knows whether the entity is a stunned unit.
bool DecideRunAlone(Frame& frame, UnitBehavior_Ability& ability, lockstep::EntityHandle entity, bool stunned, bool& ran);
// After DecideRunAlone left the run undecided: an idle start's search, where it reads only the
// board (ranged, melee, or self without a path) and so changes only the ability's target lists
// and the generator. Decided (Run's result in `ran`) when the search refused the start; Searched
// when it found targets, leaving the ability's fields as they were; Undecided, having done
// nothing, for any other run.
AloneRun SearchAlone(Frame& frame, UnitBehavior_Ability& ability, lockstep::PlayerIndex owner,
                     lockstep::EntityHandle entity, bool& ran);
// Abandons a start or a run: no end steps, no unlock, animators untouched.
void StopRunning(Frame& frame, UnitBehavior_Ability& ability, lockstep::PlayerIndex owner,
                 lockstep::EntityHandle entity);
// The unit is upgraded while the ability runs: its animators play the end animation.
void PlayEndAnimation(Frame& frame, UnitBehavior_Ability& ability, lockstep::EntityHandle entity);

// Fills and returns the ability's TempTargets by its target type; ranged, path and position
// searches run only on ticks of the entity index's parity.
lockstep::ListPtr<TargetPosition> FindTargets(Frame& frame, UnitBehavior_Ability& ability, lockstep::PlayerIndex owner,
                                              lockstep::EntityHandle entity);
// Targets and cooldown: enough targets (MinTargetCount unless crowds decide) and the cooldown over.
[[nodiscard]] bool CheckCondition(Frame& frame, const UnitBehavior_Ability& ability,
                                  lockstep::ListPtr<TargetPosition> targets);
// Every extra condition in order, each written back; the first false stops.
[[nodiscard]] bool CheckExtraConditions(Frame& frame, lockstep::EntityHandle entity, UnitBehavior_Ability& ability);

[[nodiscard]] bool IsActive(const UnitBehavior_Ability& ability);
void ResetCooldown(UnitBehavior_Ability& ability);

// speed-like stat s scales dt by s when s >= 1 and by 1 / (2 - s) below.
[[nodiscard]] lockstep::FixedPoint ScaleBySpeed(lockstep::FixedPoint deltaTime, lockstep::FixedPoint speed);

}  // namespace Abilities

// The extra start conditions of an ability.
namespace AbilityConditions {

void Initialize(Frame& frame, lockstep::EntityHandle entity, AbilityCondition& condition);
void Configure(Frame& frame, lockstep::EntityHandle entity, AbilityCondition& condition,
               const IConfiguration& configuration, std::int32_t level);
// The member's test; ability is the owning ability. An unknown tag logs "Method not implemented"
// and fails.
bool Check(Frame& frame, lockstep::EntityHandle entity, AbilityCondition& condition, UnitBehavior_Ability& ability);
// The test without an ability, for an attack that keeps none: Chance, SpawnCount,
// BelowGlobalPerform and CanSpawnNewCreeps (which read or change the ability's counters, or belong
// to it) log "Method not implemented" and fail, as an unknown tag does.
bool Check(Frame& frame, lockstep::EntityHandle entity, AbilityCondition& condition);

}  // namespace AbilityConditions

// The steps an ability runs at its start, on each perform and at its end.
namespace AbilitySteps {

void Run(Frame& frame, lockstep::EntityHandle source, const AbilityBehavior& step, UnitBehavior_Ability& sourceAbility,
         lockstep::ListPtr<TargetPosition> targets);
void Configure(Frame& frame, lockstep::EntityHandle entity, AbilityBehavior& step, const IConfiguration& configuration,
               std::int32_t level);

}  // namespace AbilitySteps

}  // namespace sim
