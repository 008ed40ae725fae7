#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class UnitSettings;
struct FollowPath;

// Which two nodes of a path instance a unit walks between, and where they lie on the board it
// walks. It does not move the unit: the movement system walks toward TargetPosition and calls
// OnDestinationReached on arrival.
template <>
struct RecordMethods<FollowPath> : RecordSelf<FollowPath> {
  static constexpr std::uint8_t IsEnabledBit = 1;
  static constexpr std::uint8_t HasReachedExitBit = 2;

  [[nodiscard]] bool IsEnabled() const;
  [[nodiscard]] bool HasReachedExit() const;
  [[nodiscard]] bool ReverseDirection() const;
  [[nodiscard]] bool ShouldMove() const { return IsEnabled(); }

  void Initialize(Frame& frame, lockstep::EntityHandle entity, const UnitSettings& settings);
  void SetIsEnabled(bool value, lockstep::EntityHandle entity);
  // Enabled unless the entity still has a SpawnDelay (the spawn delay enables it later).
  void Start(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle pathInstance, lockstep::PlayerIndex pathPlayer);
  void StartInCurrentNode(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle pathInstance,
                          lockstep::PlayerIndex pathPlayer, std::uint8_t source, std::uint8_t target);
  void Resume();
  void Stop();
  // Swaps the nodes only when the direction changes.
  void SetFollowPathDirection(Frame& frame, lockstep::EntityHandle entity, bool backwards);
  // Keeps the previous positions when the path entity is missing or has no PathInstance.
  void UpdateTargetPosition(Frame& frame, lockstep::EntityHandle entity);
  // Advances the node pair; at the exit marks the unit, aims it beyond the exit and raises
  // OnPathCompleted once.
  void OnDestinationReached(Frame& frame, lockstep::EntityHandle entity);
  [[nodiscard]] lockstep::FixedVector2 GetTargetPosition(Frame& frame, lockstep::EntityHandle entity) const;
  // (±1, 0) from the current node's IsPathGoingRight; (0, 0) without a node.
  [[nodiscard]] lockstep::FixedVector2 GetLookingHorizontalDirection(Frame& frame) const;
  // (0, ±1) from the current node's VerticalDirection and the unit's side of the board.
  [[nodiscard]] lockstep::FixedVector2 GetLookingVerticalDirection(Frame& frame, lockstep::EntityHandle entity) const;
  // The horizontal plus the vertical looking direction, from one look-up of the current node.
  [[nodiscard]] lockstep::FixedVector2 GetLookingDirection(Frame& frame, lockstep::EntityHandle entity) const;

  // Remaining path distance from the unit's position; MaxValue without a PathInstance.
  [[nodiscard]] lockstep::FixedPoint GetDistanceToExit(Frame& frame, lockstep::EntityHandle entity) const;
  // Both MaxValue and false without a PathInstance; else the remaining and the path's total distance.
  bool GetDistanceToExitAndTotalDistance(Frame& frame, lockstep::EntityHandle entity,
                                         lockstep::FixedPoint& distanceToExit, lockstep::FixedPoint& totalDistance) const;
  // The followed path's last node mirrored for owner; zero without a PathInstance.
  [[nodiscard]] lockstep::FixedVector3 GetCurrentPathExitPosition(Frame& frame, lockstep::PlayerIndex owner) const;

 private:
  [[nodiscard]] lockstep::EntityHandle FacingNode(Frame& frame) const;
};

}  // namespace sim
