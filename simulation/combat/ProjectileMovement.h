#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

class Frame;

// How a projectile travels: the operations of the MovementBehavior union. Move moves the
// projectile's transform, sets its facing, and returns true while it is still on its way.
namespace ProjectileMovement {

// Logs "Method not implemented." for a tag outside 1..8.
void Initialize(Frame& frame, MovementBehavior& movement, lockstep::EntityHandle projectile,
                const TargetPosition& source, const TargetPosition& target, std::uint8_t variantIndex);
// False on arrival, when the kind cannot go on, and (logged) for an unknown tag.
bool Move(Frame& frame, MovementBehavior& movement, lockstep::EntityHandle projectile,
          lockstep::EntityHandle targetEntity, lockstep::FixedVector3 targetPosition);

[[nodiscard]] lockstep::FixedPoint GetEstimatedDuration(const MovementBehavior& movement);
[[nodiscard]] lockstep::FixedPoint GetCurrentTime(const MovementBehavior& movement);
void SetDuration(MovementBehavior& movement, lockstep::FixedPoint value);
void SetCurrentTime(MovementBehavior& movement, lockstep::FixedPoint value);
[[nodiscard]] lockstep::FixedPoint GetAcceleration(const MovementBehavior& movement);
void SetAcceleration(MovementBehavior& movement, lockstep::FixedPoint value);
[[nodiscard]] lockstep::FixedPoint GetTimeToLiveAfterProjectileArrives(const MovementBehavior& movement);
// A seeking missile that is homing in (and not yet near) loops again before its new target.
void OnReseekTarget(MovementBehavior& movement);

// The arc's point at remaining time `remaining` of a flight of `duration` under `gravity`: x and y
// interpolated, z rising from origin.z and ending exactly on target.z. A zero duration stands at
// the target.
[[nodiscard]] lockstep::FixedVector3 ParabolaPosition(lockstep::FixedVector3 origin, lockstep::FixedVector3 target,
                                                      lockstep::FixedPoint duration, lockstep::FixedPoint gravity,
                                                      lockstep::FixedPoint remaining);

// The value of a custom flight curve item at a tick of the flight; 0 for a missing item.
[[nodiscard]] lockstep::FixedPoint EvaluateCustomItem(Frame& frame, AssetRefBaseMovementCustomItem item,
                                                      std::int32_t currentTick, std::int32_t totalTicks,
                                                      std::uint8_t variantIndex, lockstep::FixedPoint randomSample);

}  // namespace ProjectileMovement

}  // namespace sim
