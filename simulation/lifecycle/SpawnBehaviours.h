#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;

// The behaviours that spawn: on the unit's death (a unit, visual effects or an ability, timed to
// the death animation's first event), and through a path portal (units sent onto a path, at once
// or by a projectile fired there first). The behaviour dispatch calls them;
// each takes the list entry's working copy and ignores the other kinds.
namespace SpawnBehaviours {

void Initialize(Frame& frame, lockstep::EntityHandle entity, UnitBehavior& behavior);
void Configure(Frame& frame, lockstep::EntityHandle entity, UnitBehavior& behavior, const IConfiguration& configuration);
// The portal's lists: its scratch list (whose effects borrow the template's lists), the bullet and
// the template; a spawner on death's held ability with the ability's own lists, or its visual
// effects.
void Deinitialize(Frame& frame, UnitBehavior& behavior);
// A dying unit: spawns at once without a DEATH animation, else arms the wait for its first event.
void OnDeath(Frame& frame, UnitBehavior& behavior, lockstep::EntityHandle entity);
// Counts the wait down and spawns; a spawn-on-death unit then goes once its animation is over.
bool Run(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
         std::uint8_t level, std::uint8_t upgradeLevel);
// The portal's explicit run (a run-behaviour effect): re-armed, then run.
bool TryRunNow(Frame& frame, UnitBehavior& behavior, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
               std::uint8_t level, std::uint8_t upgradeLevel);

}  // namespace SpawnBehaviours

}  // namespace sim
