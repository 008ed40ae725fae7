#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;
class UnitSettings;
struct Animator;
struct Movement;
struct Unit;
struct VeyTransform;

// Walks a unit toward a target point at its final speed, with the walk animation, facing and an
// optional sideways sine wobble. Speeds are board units per second, times in seconds.
template <>
struct RecordMethods<Movement> : RecordSelf<Movement> {
  void Initialize(Frame& frame, lockstep::EntityHandle entity, const UnitSettings& settings);
  // "speed" for the level, converted to world speed, when present.
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration, std::int32_t level);
  void SetMovementEnabled(bool value);
  void Enable();
  // One step toward targetPosition. deltaTime is reduced by the time used. True when the target was
  // reached; false for deltaTime <= 0 or a destroyed entity.
  bool Update(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedVector2 targetPosition, lockstep::FixedPoint& deltaTime,
              lockstep::FixedVector2 transformDirection);
  // As Update without the start-walk handling; animator may be null. False without a VeyTransform.
  bool Move(Frame& frame, lockstep::FixedVector2 targetPosition, lockstep::FixedPoint& deltaTime, lockstep::FixedVector2 transformDirection,
            Animator* animator, bool playWalkAnim);
  // Sideways offset for a step along normalizedDirection; (0, 0) without sine movement or with a
  // zero period.
  [[nodiscard]] lockstep::FixedVector2 GetSineMovement(lockstep::FixedVector2 normalizedDirection) const;
  // Steps blocked by a running behaviour, a block that holds or is held, or a ranged hold count as
  // not moving; a walking blocker or an enabled path follower as moving.
  [[nodiscard]] static bool IsMoving(Frame& frame, lockstep::EntityHandle entity);
  // The unit has a ranged basic attack with targets and stands as the registered occupant of its
  // standing-grid cell: it keeps its place to shoot.
  [[nodiscard]] static bool IsHoldingForRangedAttack(Frame& frame, lockstep::EntityHandle entity);
  // As above, given the entity's Unit and its VeyTransform (false when null).
  [[nodiscard]] static bool IsHoldingForRangedAttack(Frame& frame, lockstep::EntityHandle entity, const Unit& unit,
                                                     const VeyTransform* transform);
  void OnExit(Frame& frame, lockstep::EntityHandle entity);
};

struct MovementUtils {
  // lockstep::Normalized(v), bit for bit, with no root for a vector along an axis.
  [[nodiscard]] static lockstep::FixedVector2 DirectionOf(lockstep::FixedVector2 v);
  // speed × 0.3, truncated on the raw value.
  [[nodiscard]] static lockstep::FixedPoint ConvertToWorldSpeed(lockstep::FixedPoint speed);
  // baseSpeed × the MovementSpeed stat clamped to MinMovementSpeed .. MaxMovementSpeed.
  [[nodiscard]] static lockstep::FixedPoint GetFinalSpeed(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedPoint baseSpeed);
  // Where the unit will be after `time` seconds at its final speed (0 when it does not count as
  // moving or is stunned), plus distanceOffset: along its path in its direction of travel, or
  // along its facing without a path. remainingDistanceFromExit is what is left over past the end
  // of the path, 0 otherwise. The unit must have a VeyTransform.
  [[nodiscard]] static lockstep::FixedVector3 PredictPosition(Frame& frame, lockstep::EntityHandle entity,
                                                              lockstep::FixedPoint time);
  [[nodiscard]] static lockstep::FixedVector3 PredictPosition(Frame& frame, lockstep::EntityHandle entity,
                                                              lockstep::FixedPoint time,
                                                              lockstep::FixedPoint distanceOffset,
                                                              lockstep::FixedPoint& remainingDistanceFromExit);
};

}  // namespace sim
