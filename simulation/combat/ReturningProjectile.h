#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;

// The returning-projectile attack: one cycle throws a projectile that homes on the unit's first
// target and, once it has arrived (and, when asked, once a named modifier has left the target),
// sends a second one back from the target's point to where the unit stands. The flight advances
// in Update, whatever the cycle's state; `entity` is the unit.
//
// The attack animation starts once per cycle: in the run state Ready the attack plays it and
// moves to TargetFound, where it waits for the animation's event to throw. Restarting it on
// every run would keep it at time 0 and the event would never come.
namespace ReturningProjectile {

void Initialize(Frame& frame, lockstep::EntityHandle entity, UnitBehavior_ProjectileWithReturn& attack);
void Deinitialize(Frame& frame, UnitBehavior_ProjectileWithReturn& attack);
void Configure(Frame& frame, lockstep::EntityHandle entity, UnitBehavior_ProjectileWithReturn& attack,
               const IConfiguration& configuration);
void Update(Frame& frame, UnitBehavior_ProjectileWithReturn& attack, lockstep::PlayerIndex owner,
            lockstep::EntityHandle entity);
bool Run(Frame& frame, UnitBehavior_ProjectileWithReturn& attack, lockstep::PlayerIndex owner,
         lockstep::EntityHandle entity, std::uint8_t level, std::uint8_t upgradeLevel);
// Back to Idle without ending animations; the flight goes on.
void StopRunning(Frame& frame, UnitBehavior_ProjectileWithReturn& attack, lockstep::EntityHandle entity);

}  // namespace ReturningProjectile

}  // namespace sim
