#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"

// Where a path walker looks, read-only and inline: FollowPath's looking directions answer from
// here, and the walkers' per-tick step reaches it without a call.
namespace sim::looking {

// FollowPath::FacingNode: the source node, or the one before it once the exit is reached; none
// without a path, its list, or a node at that index.
[[gnu::always_inline]] inline lockstep::EntityHandle FacingNode(const Frame& frame, const FollowPath& self) {
  const PathInstance* path = frame.Entities().TryGet<PathInstance>(self.PathInstance);
  lockstep::FrameListView<lockstep::EntityHandle> nodes;
  if (path == nullptr || !frame.Heap().TryView(path->PathNodes, nodes)) return lockstep::EntityHandle::None;
  std::int32_t index = self.SourceNode;
  if ((self.Flags & RecordMethods<FollowPath>::HasReachedExitBit) != 0) index += self.FollowPathBackwards ? 1 : -1;
  if (index < 0 || index >= nodes.Count()) return lockstep::EntityHandle::None;
  return nodes[index];
}

// (±1, 0) from the node's IsPathGoingRight; (0, 0) without a node.
[[gnu::always_inline]] inline lockstep::FixedVector2 Horizontal(const PathNode* node) {
  if (node == nullptr) return {};
  return {node->IsPathGoingRight ? lockstep::FixedPoint::OneValue() : -lockstep::FixedPoint::OneValue(),
          lockstep::FixedPoint::Zero()};
}

// (0, ±1) from the node's VerticalDirection and the walker's side of the board (null reads as the
// lower board).
[[gnu::always_inline]] inline lockstep::FixedVector2 Vertical(const PathNode* node, const VeyTransform* transform) {
  if (node == nullptr) return {};
  const bool upperBoard = transform != nullptr && transform->Position.Y > lockstep::FixedPoint::Zero();
  const lockstep::FixedPoint one = lockstep::FixedPoint::OneValue();
  switch (node->VerticalDirection) {
    case EPathVerticalDirection::Up: return {lockstep::FixedPoint::Zero(), upperBoard ? -one : one};
    case EPathVerticalDirection::Down: return {lockstep::FixedPoint::Zero(), upperBoard ? one : -one};
    default: return {};
  }
}

// FollowPath::GetLookingDirection: the horizontal plus the vertical direction of the facing node,
// found once. The horizontal part is all of X, the vertical part all of Y.
[[gnu::always_inline]] inline lockstep::FixedVector2 Direction(const Frame& frame, const FollowPath& self,
                                                               const VeyTransform* transform) {
  const PathNode* node = frame.Entities().TryGet<PathNode>(FacingNode(frame, self));
  if (node == nullptr) return {};
  return {Horizontal(node).X, Vertical(node, transform).Y};
}

}  // namespace sim::looking
