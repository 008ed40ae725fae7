#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;

// The effect that spawns units: summons, split-offs, creeps a spell or a projectile brings out.
namespace UnitEffects {

// The defaults an authored effect starts from: chance 50, one unit, a random first delay from 1.
void Initialize(Frame& frame, TargetEffect_Unit& effect);

// "count" (integer part), "reductionPercentage" (0 when missing), "delayBetweenSpawns",
// "startingDelay", "Creep01Chance", "spawnDistance" and "timeToLive" at the level; then the level
// and upgrade level of the spawned units. Without a node only the levels are stored.
void Configure(TargetEffect_Unit& effect, const IConfiguration* configuration, std::int32_t level,
               std::int32_t upgradeLevel);

// Spawns the units at the pattern's positions around the reference entity (the target, or the
// source), or around the target position's last known position when there is no target. Every
// draw comes from the frame's generator: the pattern's first, then per unit its kind, its delay
// and its sub-path. A path look-up that fails throws: the units created before it stay, and the
// caller's guard skips the rest of the effect.
void Apply(Frame& frame, const TargetEffect_Unit& effect, lockstep::EntityHandle source,
           lockstep::EntityHandle target, lockstep::PlayerIndex sourcePlayer, const TargetPosition& targetPosition);

// The source's base Damage, RangeDamage, SkillDamage and MaximumHealth modifiers onto the copy.
void CopySourceBaseModifiers(Frame& frame, UnitStats& sourceStats, UnitStats& unitStats);

// A copy with lists of its own; Deinitialize frees them and the pattern's.
[[nodiscard]] TargetEffect_Unit Duplicate(Frame& frame, const TargetEffect_Unit& effect);
void Deinitialize(Frame& frame, TargetEffect_Unit& effect);

// The pattern and the sound, held out of line as the one element of a list: without the list, the
// default pattern and no sound.
[[nodiscard]] UnitSpawnPositionPattern PatternOf(Frame& frame, const TargetEffect_Unit& effect);
[[nodiscard]] SfxInfo SfxOf(Frame& frame, const TargetEffect_Unit& effect);

}  // namespace UnitEffects

}  // namespace sim
