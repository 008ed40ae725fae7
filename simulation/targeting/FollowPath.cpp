/*
 * Keeps a unit's place on a path as a source and a target node index, and turns that pair into
 * positions on the right player's board. Starting sets the pair, reaching a destination moves it
 * one step and turning round swaps it; UpdateTargetPosition then recomputes the cached positions,
 * so it must follow a change of nodes or path. Running forward past the last node marks the exit
 * and raises a signal, while running backward past the first either turns the unit round or kills
 * it. The remaining methods answer questions about facing and distance from the same state.
 */
#include <algorithm>

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/LookingDirection.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/EntityExtensions.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

namespace {

const PlayerIndex Player0 = PlayerIndex::FromIndex(0);
const PlayerIndex Player1 = PlayerIndex::FromIndex(1);

// Node i (clamped to the list) on the board of `player`: y negated for player 0.
FixedVector2 NodePosition(Frame& frame, PlayerIndex player, const lockstep::FrameList<EntityHandle>& nodes, std::int32_t index) {
  const std::int32_t count = nodes.Count();
  // An empty list is handled first, since the clamp below would otherwise get an upper bound of
  // -1. The zero vector stands for "no position" here and for a node without a transform.
  if (count == 0) return {};
  const std::int32_t clamped = std::clamp(index, 0, count - 1);
  const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(nodes[clamped]);
  if (transform == nullptr) return {};
  FixedVector2 position{transform->Position.X, transform->Position.Y};
  if (player == Player0) position.Y = -position.Y;
  return position;
}

// The path's node list; false for a missing path entity, PathInstance or list.
bool ResolveNodes(Frame& frame, EntityHandle pathEntity, lockstep::FrameList<EntityHandle>& nodes) {
  const PathInstance* path = frame.Entities().TryGet<PathInstance>(pathEntity);
  return path != nullptr && frame.Heap().TryResolve(path->PathNodes, nodes);
}

// Y of zero or below counts as Player1's half and anything above as Player0's, which matches
// NodePosition negating y for player 0.
PlayerIndex PathPlayerOf(FixedVector2 position) { return position.Y.Raw < 1 ? Player1 : Player0; }

}  // namespace

bool RecordMethods<FollowPath>::IsEnabled() const { return (Self().Flags & IsEnabledBit) != 0; }
bool RecordMethods<FollowPath>::HasReachedExit() const { return (Self().Flags & HasReachedExitBit) != 0; }
// Derived from the node pair, not from FollowPathBackwards; a pair clamped to the same node counts
// as forward.
bool RecordMethods<FollowPath>::ReverseDirection() const { return Self().TargetNode < Self().SourceNode; }

void RecordMethods<FollowPath>::Initialize(Frame&, EntityHandle entity, const UnitSettings&) { SetIsEnabled(false, entity); }

void RecordMethods<FollowPath>::SetIsEnabled(bool value, EntityHandle) {
  FollowPath& self = Self();
  // Changes only the enabled bit, so HasReachedExit survives. The cast is needed because the bit
  // operators yield int.
  self.Flags = static_cast<std::uint8_t>(value ? (self.Flags | IsEnabledBit) : (self.Flags & ~IsEnabledBit));
}

// Begins on the first segment, from node 0 to node 1.
void RecordMethods<FollowPath>::Start(Frame& frame, EntityHandle entity, EntityHandle pathInstance, PlayerIndex pathPlayer) {
  StartInCurrentNode(frame, entity, pathInstance, pathPlayer, 0, 1);
}

void RecordMethods<FollowPath>::StartInCurrentNode(Frame& frame, EntityHandle entity, EntityHandle pathInstance,
                                                   PlayerIndex pathPlayer, std::uint8_t source, std::uint8_t target) {
  FollowPath& self = Self();
  SetIsEnabled(!frame.Entities().Has<SpawnDelay>(entity), entity);
  self.PathInstance = pathInstance;
  self.SourceNode = source;
  self.TargetNode = target;
  self.PathPlayer = pathPlayer;
  // Must come last: it reads the path instance and both nodes set above.
  UpdateTargetPosition(frame, entity);
}

void RecordMethods<FollowPath>::Resume() { Self().Flags |= IsEnabledBit; }
void RecordMethods<FollowPath>::Stop() { Self().Flags = static_cast<std::uint8_t>(Self().Flags & ~IsEnabledBit); }

void RecordMethods<FollowPath>::SetFollowPathDirection(Frame& frame, EntityHandle entity, bool backwards) {
  FollowPath& self = Self();
  // Also prevents a second swap: calling twice with the same direction would otherwise turn the
  // unit back again.
  if (static_cast<bool>(self.FollowPathBackwards) == backwards) return;
  self.FollowPathBackwards = backwards;
  // The unit stays on its segment and only heads for the other end: 2 to 3 becomes 3 to 2.
  std::swap(self.SourceNode, self.TargetNode);
  UpdateTargetPosition(frame, entity);
}

void RecordMethods<FollowPath>::UpdateTargetPosition(Frame& frame, EntityHandle entity) {
  FollowPath& self = Self();
  lockstep::FrameList<EntityHandle> nodes;
  if (!ResolveNodes(frame, self.PathInstance, nodes)) return;
  // The board comes from the entity's owner, switched to the opponent's when FollowOpponentPath is
  // set.
  PlayerIndex player = EntityExtensions::Owner(entity, frame);
  if (self.FollowOpponentPath) player = PlayerRefExtensions::Opponent(player);
  self.SourcePosition = NodePosition(frame, player, nodes, self.SourceNode);
  self.TargetPosition = NodePosition(frame, player, nodes, self.TargetNode);
}

void RecordMethods<FollowPath>::OnDestinationReached(Frame& frame, EntityHandle entity) {
  FollowPath& self = Self();
  // The flag is set once at the exit, so later arrivals do nothing and OnPathCompleted is not
  // raised again.
  if (HasReachedExit()) return;
  const PlayerIndex owner = EntityExtensions::Owner(entity, frame);
  if (self.FollowPathBackwards) {
    if (self.SourceNode > 0) --self.SourceNode;
    // Target 0 means the unit has just arrived at the first node while going backward, so there is
    // no further node to step to.
    if (self.TargetNode > 0) {
      --self.TargetNode;
    } else {
      const VeyTransform* transform = frame.Entities().TryGet<VeyTransform>(entity);
      const FixedVector2 position = transform != nullptr ? FixedVector2{transform->Position.X, transform->Position.Y} : FixedVector2{};
      // On its owner's half the unit turns round and walks the path again; on the other half it is
      // killed or destroyed.
      if (owner == PathPlayerOf(position)) {
        // Sets the backward form of the first segment, which the next call swaps to 0 and 1. The
        // backwards flag must still be set at that point, or the call would return early without
        // swapping.
        self.SourceNode = 1;
        self.TargetNode = 0;
        SetFollowPathDirection(frame, entity, false);
        // Turned about at its owner's entry: what the opponent put on it goes.
        if (frame.Entities().HasComponent(ComponentIds::Modifiers, entity)) {
          frame.Signals().RemoveModifiersByPlayer(entity, PlayerRefExtensions::Opponent(owner));
        }
        return;
      }
      EntityExtensions::KillOrDestroy(entity, frame);
      // Destroyed at once (no Health): this component is gone.
      if (!frame.Entities().Has<FollowPath>(entity)) return;
    }
  } else {
    ++self.SourceNode;
    ++self.TargetNode;
  }

  lockstep::FrameList<EntityHandle> nodes;
  if (!ResolveNodes(frame, self.PathInstance, nodes)) return;
  const std::int32_t count = nodes.Count();
  // Taken before the clamp, because only the unclamped value shows that the end was passed. With 3
  // nodes, a unit arriving at node 2 steps to source 2 and target 3; both are clamped to 2, but 3
  // is not below 3, so it has reached the exit.
  const std::int32_t target = self.TargetNode;
  const std::uint8_t last = static_cast<std::uint8_t>(std::max(count - 1, 0));
  self.SourceNode = std::min(self.SourceNode, last);
  self.TargetNode = std::min(self.TargetNode, last);

  const Health* health = frame.Entities().TryGet<Health>(entity);
  // A unit with no health left does not complete the path even at its end; it only gets its target
  // refreshed. A unit without Health counts as alive here.
  if (target < count || self.FollowPathBackwards || (health != nullptr && health->CurrentHealth <= FixedPoint::Zero())) {
    UpdateTargetPosition(frame, entity);
    return;
  }

  self.Flags |= HasReachedExitBit;
  // Authored coordinates: the owner's mirroring of the last segment applies to the exit aim.
  FixedVector2 delta = NodePosition(frame, PlayerIndex{}, nodes, count - 1) - NodePosition(frame, PlayerIndex{}, nodes, count - 2);
  if (owner == Player0) delta.Y = -delta.Y;
  // TargetPosition still holds the last node, so the aim lies ten times the last segment further
  // on: a segment of (1, 0) adds (10, 0). With a single node both look-ups clamp to it and the aim
  // does not move.
  self.TargetPosition = self.TargetPosition + delta * 10;
  frame.Signals().OnPathCompleted(entity);
}

FixedVector2 RecordMethods<FollowPath>::GetTargetPosition(Frame&, EntityHandle) const { return Self().TargetPosition; }

EntityHandle RecordMethods<FollowPath>::FacingNode(Frame& frame) const { return looking::FacingNode(frame, Self()); }

FixedVector2 RecordMethods<FollowPath>::GetLookingHorizontalDirection(Frame& frame) const {
  const auto& store = frame.Entities();
  return looking::Horizontal(store.TryGet<PathNode>(looking::FacingNode(frame, Self())));
}

FixedVector2 RecordMethods<FollowPath>::GetLookingVerticalDirection(Frame& frame, EntityHandle entity) const {
  const auto& store = frame.Entities();
  return looking::Vertical(store.TryGet<PathNode>(looking::FacingNode(frame, Self())), store.TryGet<VeyTransform>(entity));
}

FixedVector2 RecordMethods<FollowPath>::GetLookingDirection(Frame& frame, const VeyTransform* transform) const {
  return looking::Direction(frame, Self(), transform);
}

// Ignores the success flag, so a caller sees a missing path only as the MaxValue distance.
FixedPoint RecordMethods<FollowPath>::GetDistanceToExit(Frame& frame, EntityHandle entity) const {
  FixedPoint distance;
  FixedPoint total;
  GetDistanceToExitAndTotalDistance(frame, entity, distance, total);
  return distance;
}

bool RecordMethods<FollowPath>::GetDistanceToExitAndTotalDistance(Frame& frame, EntityHandle entity,
                                                                  FixedPoint& distanceToExit,
                                                                  FixedPoint& totalDistance) const {
  const FollowPath& self = Self();
  const PathInstance* path = frame.Entities().TryGet<PathInstance>(self.PathInstance);
  if (path == nullptr) {
    distanceToExit = FixedPoint::MaxValue();
    totalDistance = FixedPoint::MaxValue();
    return false;
  }
  // The position is converted for the owner before the path measures it; the target node and the
  // walking direction tell the path where on it the unit is.
  const FixedVector2 position =
      PathsUtils::TransformPosition(EntityExtensions::Owner(entity, frame), EntityExtensions::Position(entity, frame));
  distanceToExit = path->GetDistanceToExit(frame, position, self.TargetNode, ReverseDirection());
  totalDistance = path->TotalDistance;
  return true;
}

lockstep::FixedVector3 RecordMethods<FollowPath>::GetCurrentPathExitPosition(Frame& frame, PlayerIndex owner) const {
  const PathInstance* path = frame.Entities().TryGet<PathInstance>(Self().PathInstance);
  if (path == nullptr) return {};
  return path->GetExitPosition(frame, owner);
}

}  // namespace sim
