#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;
class IConfiguration;

// The following-ray attack: at the start animation's event the unit casts one ray (a projectile
// whose hits are disabled) at each target; while the rays hold their targets in range the attack
// applies its effects to them once per TickTime, and the longer they last the further it climbs
// its permanence steps. `entity` is the unit.
//
// A ray ends with its ENDABILITY1 animation when it has one, and at once when it has none. The
// cycle ends once every ray has gone, whether or not the unit's animators have an end animation.
namespace FollowingRay {

void Initialize(Frame& frame, lockstep::EntityHandle entity, UnitBehavior_RayFollow& attack);
void Deinitialize(Frame& frame, UnitBehavior_RayFollow& attack);
void Configure(Frame& frame, lockstep::EntityHandle entity, UnitBehavior_RayFollow& attack,
               const IConfiguration& configuration);
void Update(Frame& frame, UnitBehavior_RayFollow& attack, lockstep::PlayerIndex owner, lockstep::EntityHandle entity);
bool Run(Frame& frame, UnitBehavior_RayFollow& attack, lockstep::PlayerIndex owner, lockstep::EntityHandle entity,
         std::uint8_t level, std::uint8_t upgradeLevel);
// Every ray is destroyed at once and the attack goes Idle (stop, stun).
void StopRunningImmediate(Frame& frame, UnitBehavior_RayFollow& attack, lockstep::EntityHandle entity);
// The unit is upgraded: its animators go back to idle, then the rays stop at once.
void OnTowerUpgrade(Frame& frame, UnitBehavior_RayFollow& attack, lockstep::EntityHandle entity);

}  // namespace FollowingRay

}  // namespace sim
