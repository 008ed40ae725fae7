#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class UnitSettings;
struct Target;
struct TargetLock;
struct TargetPosition;
struct TargetPositionSettings;
enum class EAttachPoint : std::uint8_t;

// Makes a unit a candidate of the target search.
template <>
struct RecordMethods<Target> : RecordSelf<Target> {
  // Owner and movement space from the settings; disabled until the unit has spawned.
  void Initialize(const UnitSettings& settings, lockstep::PlayerIndex owner);
  void Enable();
  void Disable();
};

// Reserves a unit against opponent-side and self-side searches for a number of ticks.
template <>
struct RecordMethods<TargetLock> : RecordSelf<TargetLock> {
  void Initialize(std::uint8_t remainingTicks);
  // Counts one tick down; removes the component from `entity` on the tick the count was 1.
  void Update(Frame& frame, lockstep::EntityHandle entity);
};

// An aim point: a followed entity (with attach point and offset) or a fixed position. Every form
// starts with nodes 0 -> 1, path 1 and no sub-path (-1) unless given. The aim point and the aiming
// settings are held by the records of units (abilities, effects, projectiles), so their operations
// are functions of targeting rather than members.

// A fixed position.
[[nodiscard]] TargetPosition CreateTargetPosition(lockstep::FixedVector3 position);
// Follows `target`; LastKnownPosition is filled by Update at once.
[[nodiscard]] TargetPosition CreateTargetPosition(Frame& frame, lockstep::EntityHandle target, EAttachPoint attachPoint,
                                                  lockstep::FixedVector3 offset);
// A fixed position on a path, with its nodes, path number and sub-path.
[[nodiscard]] TargetPosition CreateTargetPosition(lockstep::FixedVector3 position, std::uint8_t lastKnownNodeSource,
                                                  std::uint8_t lastKnownNodeTarget, std::uint8_t pathNum,
                                                  std::int8_t subPath);

// For an entity that still exists and has a VeyTransform: its position + Offset (+ the attach
// point's offset when it has AttachPoints and the point is not Floor), and its FollowPath nodes.
// Otherwise the last values stay.
void Update(TargetPosition& position, Frame& frame);
// True for a position; for an entity, while it exists.
[[nodiscard]] bool IsValid(const TargetPosition& position, Frame& frame);
[[nodiscard]] TargetPosition Duplicate(const TargetPosition& position, Frame& frame);

// How an ability aims at positions, owning its ExtraConditions list: deinitializes and frees the
// list and clears the reference.
void Deinitialize(TargetPositionSettings& settings, Frame& frame);

}  // namespace sim
