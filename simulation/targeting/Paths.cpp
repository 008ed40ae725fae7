/*
 * Lays out the board's walking paths and answers position questions about them. Initialize numbers
 * the main paths, derives the side lanes and then the facing data, and lookups by number depend on
 * that having run. Most queries fold a point onto the side where y is not positive, scan path
 * segments there and answer in those coordinates; the offset query mirrors its answer back at the
 * end. The session generator settles lane choices, scan starts and near ties, so the number and
 * order of draws are part of the simulation's result. Random path picks share one scratch list,
 * filled by one helper and drained by another.
 */
#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/targeting/FrameTargetingOperations.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/core/MathUtils.h"
#include "simulation/targeting/PathQueries.h"
#include "simulation/units/BoardGeometry.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::ListPtr;

namespace {

// Height change between two nodes up to and including this size counts as level when facing data
// is filled in.
constexpr FixedPoint VerticalThreshold = FixedPoint::FromRaw(16384);  // 0.25
// Applies only to a forward move that ends before the next node: a move of 2 there covers about
// 1.98. Steps on later segments are not scaled.
constexpr FixedPoint ForwardFirstLegFactor = FixedPoint::FromRaw(64881);  // 0.99
// Raw units have 16 fractional bits, so 64 is about 0.001, measured on squared distances rather
// than on distances.
constexpr std::int64_t NearTieRaw = 64;
constexpr FixedPoint CoinThreshold = FixedPoint::FromRaw(32768);  // 0.5

FixedVector2 NodePosition(Frame& frame, EntityHandle node) {
  const FixedVector3& p = frame.Entities().Get<VeyTransform>(node).Position;
  return {p.X, p.Y};
}

// Mirrors a point across y = 0 onto the side the paths are compared on: (3, 5) becomes (3, -5),
// while (3, -5) and (3, 0) stay as they are.
FixedVector2 FoldUp(FixedVector2 position) {
  return position.Y.Raw > 0 ? FixedVector2{position.X, -position.Y} : position;
}

// The enum value is one above the SubPath it stands for, so value 2 accepts lane 1. Random accepts
// every lane.
bool LaneAccepted(const PathInstance& path, WaveSubpathType subpathType) {
  if (subpathType == WaveSubpathType::Random) return true;
  return path.SubPath == static_cast<std::uint8_t>(subpathType) - 1;
}

// Scans the segments of path for the point nearest to position; a near tie (within 64 raw of the
// best squared distance) is taken on a coin below 0.5 drawn from `random`. Returns whether a
// candidate was taken.
bool ScanSegments(const Frame& frame, lockstep::FrameRandom& random, FixedVector2 position, const PathInstance& path,
                  FixedPoint& best, FixedVector2& result) {
  lockstep::FrameListView<EntityHandle> nodes;
  // A missing node list leaves best and result untouched, so the caller keeps what earlier paths
  // gave it.
  if (path.PathNodes.Handle == 0 || !frame.Heap().TryView(path.PathNodes, nodes)) return false;
  bool taken = false;
  // Stops one short of the last node because each step reads a pair; a path with a single node has
  // no segment and yields no candidate.
  for (int j = 0; j + 1 < nodes.Count(); ++j) {
    const FixedVector3 a = frame.Entities().Get<VeyTransform>(nodes[j]).Position;
    const FixedVector3 b = frame.Entities().Get<VeyTransform>(nodes[j + 1]).Position;
    const FixedVector2 c = MathUtils::ClosestPointOnLineSegment(position, a, b);
    const FixedPoint d = lockstep::DistanceSquared(position, c);
    // The order of the tests matters: a strictly nearer point draws nothing, and only a near tie
    // consumes a coin. Two segments meeting at a corner can offer the same point, which also costs
    // a coin. Changing when a draw happens would shift every later random result of the session.
    const bool take = d < best || ((d - best).Raw <= NearTieRaw && random.Next01() < CoinThreshold);
    if (take) {
      // A tie that wins may raise best slightly: with best at 1000 raw and d at 1050, the
      // difference of 50 is within 64, and a winning coin sets best to 1050.
      best = d;
      result = c;
      taken = true;
    }
  }
  return taken;
}

// The nearest point on any accepted path, every draw taken from `random`: a start index, then the
// near-tie coins in scan order.
FixedVector2 ClosestPathToPosition(const Frame& frame, lockstep::FrameRandom& random, const PathManager& manager,
                                   FixedVector2 position, PathInstance& closestPath, EntityHandle& pathInstanceEntity,
                                   bool includeAlternativePaths, WaveSubpathType subpathType) {
  const FixedVector2 folded = FoldUp(position);
  // The outputs are reset first, so a caller that gets no match sees a zeroed path and no entity,
  // together with the folded position.
  closestPath = PathInstance{};
  pathInstanceEntity = EntityHandle::None;
  FixedVector2 result = folded;
  lockstep::FrameListView<EntityHandle> paths;
  if (manager.Paths.Handle == 0 || !frame.Heap().TryView(manager.Paths, paths)) return result;
  const int count = paths.Count();
  if (count == 0) return result;
  // Drawn before any path is filtered, so a non-empty list costs this draw even if no path is
  // accepted. The walk wraps around: with 6 paths and start 4 the order is 4, 5, 0, 1, 2, 3.
  const int start = random.NextInclusive(0, count - 1);
  // Shared by the scans of all paths, so a later path replaces the answer only by being nearer or
  // by winning a near tie.
  FixedPoint best = FixedPoint::MaxValue();
  for (int i = 0; i < count; ++i) {
    const EntityHandle entity = paths[(i + start) % count];
    const PathInstance path = frame.Entities().Get<PathInstance>(entity);
    if (path.isAlternativePath && !includeAlternativePaths) continue;
    if (!LaneAccepted(path, subpathType)) continue;
    if (ScanSegments(frame, random, folded, path, best, result)) {
      // Updated only when the scan took a candidate, which keeps the path, its entity and the
      // result point describing the same hit.
      closestPath = path;
      pathInstanceEntity = entity;
    }
  }
  return result;
}

}  // namespace

// ---------------------------------------------------------------- PathInstance

FixedVector3 RecordMethods<PathInstance>::GetExitPosition(Frame& frame, lockstep::PlayerIndex owner) const {
  const FixedVector2 p = PathsUtils::GetNodePosition(frame, owner, Self().PathNodes,
                                                     frame.Heap().ResolveList(Self().PathNodes).Count() - 1, {});
  return {p.X, p.Y, FixedPoint::Zero()};
}

FixedPoint RecordMethods<PathInstance>::GetDistanceToExit(Frame& frame, FixedVector2 currentPosition, int currentNode,
                                                          bool reverseDirection) const {
  const PathInstance& self = Self();
  if (self.PathNodes.Handle == 0 || self.DistanceToExit.Handle == 0) return FixedPoint::Zero();
  const auto nodes = frame.Heap().ResolveList(self.PathNodes);
  const auto distances = frame.Heap().ResolveList(self.DistanceToExit);
  // The index is checked against both lists, since nodes and distances are stored separately and
  // could differ in length.
  if (currentNode < 0 || currentNode >= nodes.Count() || currentNode >= distances.Count()) return FixedPoint::Zero();
  // The stored value is the distance left from the node to the exit; subtracting it from the total
  // gives the distance back to the entry. With a total of 10 and 4 stored, the base is 4 forward
  // and 6 in reverse, and standing 1 away from the node makes that 5 or 7.
  const FixedPoint base =
      reverseDirection ? self.TotalDistance - distances[currentNode] : distances[currentNode];
  return base + lockstep::Distance(currentPosition, NodePosition(frame, nodes[currentNode]));
}

FixedVector2 RecordMethods<PathInstance>::GetPositionAfterMovementForwardOnPath(Frame& frame,
                                                                                FixedVector2 startPosition,
                                                                                int currentNode,
                                                                                FixedPoint distanceToMove,
                                                                                int& newStartNode) const {
  const auto nodes = frame.Heap().ResolveList(Self().PathNodes);
  const int count = nodes.Count();
  // There is no segment ahead of the last node and none for a negative index, so the position is
  // returned unmoved and the index is clamped.
  if (currentNode >= count - 1 || currentNode < 0) {
    newStartNode = currentNode < 0 ? 0 : count - 1;
    return startPosition;
  }
  const FixedVector2 a = NodePosition(frame, nodes[currentNode]);
  const FixedVector2 b = NodePosition(frame, nodes[currentNode + 1]);
  const bool horizontal = lockstep::Abs(a.Y - b.Y) < lockstep::Abs(a.X - b.X);
  // The first leg is measured along the segment's dominant axis only. For a segment from (0, 0) to
  // (10, 2) and a start at (4, 1), the leg is 6, not the slightly longer straight line.
  const FixedPoint leg = horizontal ? lockstep::Abs(b.X - startPosition.X) : lockstep::Abs(b.Y - startPosition.Y);
  if (distanceToMove < leg) {
    newStartNode = currentNode;
    // The heading is straight at the next node, so a start beside the segment drifts back towards
    // it while advancing.
    return startPosition + lockstep::Normalized(b - startPosition) * distanceToMove * ForwardFirstLegFactor;
  }
  // What is left after reaching the next node; it cannot be negative here, because shorter moves
  // have already returned.
  FixedPoint remaining = distanceToMove - leg;
  for (int j = currentNode + 1; j < count - 1; ++j) {
    if (remaining.Raw == 0) break;
    const FixedVector2 from = NodePosition(frame, nodes[j]);
    const FixedVector2 segment = NodePosition(frame, nodes[j + 1]) - from;
    const FixedPoint length = lockstep::Magnitude(segment);
    // Two nodes on the same spot give a zero length; testing for it keeps a zero vector out of
    // Normalized and passes on to the next segment. Example: a move of 5 with a first leg of 3
    // leaves 2, and on a next segment of length 4 the result lies 2 past its first node.
    if (length.Raw > 0 && remaining < length) {
      newStartNode = j;
      return from + lockstep::Normalized(segment) * remaining;
    }
    remaining -= length;
  }
  if (remaining.Raw == 0) {
    newStartNode = currentNode;
    return startPosition;
  }
  // The move is longer than the path, so it ends on the exit node instead of running past it.
  newStartNode = count - 1;
  return NodePosition(frame, nodes[count - 1]);
}

FixedVector2 RecordMethods<PathInstance>::GetPositionAfterMovementBackwardsOnPath(Frame& frame,
                                                                                  FixedVector2 startPosition,
                                                                                  int currentNode,
                                                                                  FixedPoint distanceToMove,
                                                                                  int& newStartNode) const {
  const auto nodes = frame.Heap().ResolveList(Self().PathNodes);
  const int count = nodes.Count();
  newStartNode = 0;
  // Unlike the forward walk, an index outside the path gives the zero vector here rather than the
  // start position.
  if (currentNode < 0 || currentNode >= count) return FixedVector2::Zero();
  // The entry has nothing behind it, so any distance ends on the entry node itself.
  if (currentNode == 0) return NodePosition(frame, nodes[0]);
  const FixedVector2 a = NodePosition(frame, nodes[currentNode]);
  const FixedVector2 b = NodePosition(frame, nodes[currentNode - 1]);
  const bool horizontal = lockstep::Abs(a.Y - b.Y) < lockstep::Abs(a.X - b.X);
  // Only the dominant axis is kept, so a move within this leg changes one coordinate and preserves
  // the sideways distance from the path. The forward walk instead steers at the node.
  const FixedVector2 leg = horizontal ? FixedVector2{b.X - startPosition.X, FixedPoint::Zero()}
                                      : FixedVector2{FixedPoint::Zero(), b.Y - startPosition.Y};
  const FixedPoint legLength = lockstep::Magnitude(leg);
  if (distanceToMove < legLength) {
    // Walking back from node k to k - 1 lies on the segment whose lower index is k - 1, which is
    // the index reported to callers.
    newStartNode = currentNode - 1;
    return startPosition + lockstep::Normalized(leg) * distanceToMove;
  }
  FixedPoint remaining = distanceToMove - legLength;
  // Steps towards the entry one segment at a time, each running from node j to node j - 1, using
  // up the remaining distance.
  for (int j = currentNode - 1; j > 0; --j) {
    if (remaining.Raw == 0) break;
    const FixedVector2 from = NodePosition(frame, nodes[j]);
    const FixedVector2 segment = NodePosition(frame, nodes[j - 1]) - from;
    const FixedPoint length = lockstep::Magnitude(segment);
    if (length.Raw > 0 && remaining < length) {
      newStartNode = j - 1;
      return from + lockstep::Normalized(segment) * remaining;
    }
    remaining -= length;
  }
  if (remaining.Raw == 0) {
    newStartNode = currentNode;
    return startPosition;
  }
  newStartNode = 0;
  return NodePosition(frame, nodes[0]);
}

FixedVector2 RecordMethods<PathInstance>::GetPosAligned(FixedVector2 currentPos, FixedVector2 startNodePos,
                                                        FixedVector2 nextNodePos) {
  // The comparison is strict, so an exact diagonal is treated as vertical. For start (0, 0), next
  // (10, 2) and current (4, 5), x dominates and the result is (10, 5).
  if (lockstep::Abs(startNodePos.Y - nextNodePos.Y) < lockstep::Abs(startNodePos.X - nextNodePos.X)) {
    return {nextNodePos.X, currentPos.Y};
  }
  return {currentPos.X, nextNodePos.Y};
}

// ---------------------------------------------------------------- PathManager

PathManager* RecordMethods<PathManager>::Instance(Frame& frame) { return targeting::PathManagerOf(frame); }

// Must run once, and in this order. Lanes copy the number given to their main path, and the facing
// pass finds a lane's centre by that number. A second run would treat the appended lanes as main
// paths and generate lanes for them too.
void RecordMethods<PathManager>::Initialize(Frame& frame) {
  PathManager& self = Self();
  if (self.TempPaths.Handle == 0) self.TempPaths = frame.Heap().AllocateList<PathInstance>(8);
  if (self.Paths.Handle != 0) {
    const auto paths = frame.Heap().ResolveList(self.Paths);
    for (int i = 0; i < paths.Count(); ++i) {
      PathInstance& path = frame.Entities().Get<PathInstance>(paths[i]);
      // Numbers start at 1, so the zero in a cleared instance matches no path numbered here. The
      // enum overload of TryGetPath adds 1 for the same reason.
      path.PathNum = static_cast<std::uint8_t>(i + 1);
      path.SubPath = 0;
    }
  }
  GenerateSubPaths(frame);
  InitializePaths(frame);
}

void RecordMethods<PathManager>::GenerateSubPaths(Frame& frame) {
  // Entity creation may move component storage: hold handles, not references.
  const ListPtr<EntityHandle> pathsPtr = Self().Paths;
  if (pathsPtr.Handle == 0) return;
  auto paths = frame.Heap().ResolveList(pathsPtr);
  // Taken before lanes are appended to the same list; reading the count in the loop would make it
  // process its own output.
  const int mainCount = paths.Count();
  auto& entities = frame.Entities();
  for (int m = 0; m < mainCount; ++m) {
    const PathInstance main = entities.Get<PathInstance>(paths[m]);
    const auto nodes = frame.Heap().ResolveList(main.PathNodes);
    const int n = nodes.Count();
    for (int lane = 1; lane < Constants::SubPathCount; ++lane) {
      // The perpendicular used below points left of the walking direction, so the negative offset
      // puts lane 1 on the right. Heading along +y, the perpendicular is (-1, 0) and lane 1 shifts
      // towards +x.
      const FixedPoint offsetLength = lane == 1 ? -Constants::SubPathOffset : Constants::SubPathOffset;
      const EntityHandle laneEntity = entities.Create();
      const ListPtr<EntityHandle> laneNodesPtr = frame.Heap().AllocateList<EntityHandle>(n);
      auto laneNodes = frame.Heap().ResolveList(laneNodesPtr);
      for (int k = 0; k < n; ++k) {
        // End nodes use their only segment, and inner nodes use the line between both neighbours,
        // so a corner is offset across the average heading. For (0, 0), (0, 2), (2, 2) the middle
        // chord is (2, 2). A main path needs at least two nodes, as the ends read their neighbour.
        const FixedVector2 chord = k == 0       ? NodePosition(frame, nodes[1]) - NodePosition(frame, nodes[0])
                                   : k < n - 1 ? NodePosition(frame, nodes[k + 1]) - NodePosition(frame, nodes[k - 1])
                                               : NodePosition(frame, nodes[n - 1]) - NodePosition(frame, nodes[n - 2]);
        const FixedVector2 offset = lockstep::Normalized(FixedVector2{-chord.Y, chord.X}) * offsetLength;
        const VeyTransform source = entities.Get<VeyTransform>(nodes[k]);
        const PathNode* sourceNode = entities.TryGet<PathNode>(nodes[k]);
        const PathNode facing = sourceNode != nullptr ? *sourceNode : PathNode{};
        const EntityHandle node = entities.Create();
        // InitializePaths later rewrites the facing of the nodes before the last one, so this copy
        // is what the lane's last node keeps.
        entities.AddOrGet<PathNode>(node) = facing;
        VeyTransform& transform = entities.AddOrGet<VeyTransform>(node);
        transform.Direction = source.Direction;
        transform.Position = {source.Position.X + offset.X, source.Position.Y + offset.Y, source.Position.Z};
        laneNodes.Add(node);
      }
      // Number, flags and total distance come from the main path, so a lane reports its centre's
      // lengths rather than ones measured along its own shifted nodes.
      PathInstance instance = main;
      instance.SubPath = static_cast<std::uint8_t>(lane);
      instance.PathNodes = laneNodesPtr;
      // Each lane owns a copy of the distances, so removing paths frees every list once.
      if (main.DistanceToExit.Handle != 0) {
        const auto source = frame.Heap().ResolveList(main.DistanceToExit);
        // At least one slot is requested even when the source list is empty.
        instance.DistanceToExit = frame.Heap().AllocateList<FixedPoint>(source.Count() > 0 ? source.Count() : 1);
        auto copy = frame.Heap().ResolveList(instance.DistanceToExit);
        for (int k = 0; k < source.Count(); ++k) copy.Add(source[k]);
      }
      entities.AddOrGet<PathInstance>(laneEntity) = instance;
      // Lanes go after all main paths: two main paths A and B give A, B, A1, A2, B1, B2. The
      // facing pass relies on a centre coming before its lanes.
      paths.Add(laneEntity);
    }
  }
}

void RecordMethods<PathManager>::InitializePaths(Frame& frame) {
  PathManager& self = Self();
  self.MaxPathDistance = FixedPoint::Zero();
  if (self.Paths.Handle == 0) return;
  const auto paths = frame.Heap().ResolveList(self.Paths);
  auto& entities = frame.Entities();
  for (int i = 0; i < paths.Count(); ++i) {
    const PathInstance& path = entities.Get<PathInstance>(paths[i]);
    const auto nodes = frame.Heap().ResolveList(path.PathNodes);
    const int n = nodes.Count();
    if (path.SubPath == 0) {
      // The walk goes from the exit back to the entry, so each node is compared with the one that
      // follows it. The exit node has no successor and its facing is left alone.
      FixedVector2 next = NodePosition(frame, nodes[n - 1]);
      bool right = true;
      for (int k = n - 2; k >= 0; --k) {
        const FixedVector2 node = NodePosition(frame, nodes[k]);
        // With equal x the earlier value of right is kept, so a vertical stretch faces the way the
        // path turns afterwards. A path whose final stretch is vertical faces right there by
        // default.
        if (next.X > node.X) right = true;
        else if (next.X < node.X) right = false;
        const FixedPoint dy = next.Y - node.Y;
        PathNode& facing = entities.AddOrGet<PathNode>(nodes[k]);
        facing.IsPathGoingRight = right;
        // A rise of 0.25 is still None, 0.3 is Up and -0.3 is Down.
        facing.VerticalDirection = lockstep::Abs(dy) <= VerticalThreshold ? EPathVerticalDirection::None
                                   : dy.Raw > 0                          ? EPathVerticalDirection::Up
                                                                         : EPathVerticalDirection::Down;
        next = node;
      }
    } else {
      // A lane faces exactly like the centre lane of its path, listed earlier.
      for (int c = 0; c < i; ++c) {
        const PathInstance& centre = entities.Get<PathInstance>(paths[c]);
        if (centre.SubPath != 0 || centre.PathNum != path.PathNum) continue;
        const auto centreNodes = frame.Heap().ResolveList(centre.PathNodes);
        for (int k = n - 2; k >= 0; --k) {
          // Lane nodes without a counterpart on the centre keep the facing they already have.
          if (k >= centreNodes.Count()) continue;
          const PathNode* source = entities.TryGet<PathNode>(centreNodes[k]);
          entities.AddOrGet<PathNode>(nodes[k]) = source != nullptr ? *source : PathNode{};
        }
        break;
      }
    }
    const FixedPoint total = entities.Get<PathInstance>(paths[i]).TotalDistance;
    PathManager& manager = Self();
    if (total > manager.MaxPathDistance) manager.MaxPathDistance = total;
  }
}

bool RecordMethods<PathManager>::TryGetPath(Frame& frame, std::uint8_t pathNum, std::int8_t subPath,
                                            EntityHandle& path, PathInstance& instance) const {
  // The lane is drawn before the path is looked up, so the generator advances even when the lookup
  // then fails.
  if (subPath < 0) {
    subPath = static_cast<std::int8_t>(frame.Globals().RngSession.Next(0, Constants::SubPathCount));
  }
  path = EntityHandle::None;
  instance = PathInstance{};
  if (Self().Paths.Handle == 0) return false;
  const auto paths = frame.Heap().ResolveList(Self().Paths);
  for (int i = 0; i < paths.Count(); ++i) {
    const PathInstance& candidate = frame.Entities().Get<PathInstance>(paths[i]);
    if (candidate.PathNum == pathNum && candidate.SubPath == static_cast<std::uint8_t>(subPath)) {
      path = paths[i];
      instance = candidate;
      return true;
    }
  }
  return false;
}

bool RecordMethods<PathManager>::TryGetPath(Frame& frame, WavePathType pathType, WaveSubpathType subpathType,
                                            EntityHandle& path, PathInstance& instance) const {
  // Path type 0 becomes number 1. Subpath type 0 becomes -1, which makes the other overload draw a
  // lane, and type 2 becomes lane 1.
  return TryGetPath(frame, static_cast<std::uint8_t>(static_cast<std::int32_t>(pathType) + 1),
                    static_cast<std::int8_t>(static_cast<std::int32_t>(subpathType) - 1), path, instance);
}

namespace {

// Refills the manager's scratch list with the paths `keep` accepts, in list order; their count.
template <typename Keep>
int CollectPaths(Frame& frame, PathManager& manager, Keep keep) {
  if (manager.TempPaths.Handle == 0) manager.TempPaths = frame.Heap().AllocateList<PathInstance>(8);
  auto temp = frame.Heap().ResolveList(manager.TempPaths);
  // Clearing before the fill keeps entries of an earlier collection out of this pick. The list
  // holds copies of the instances, not references to the components.
  temp.Clear();
  if (manager.Paths.Handle != 0) {
    const auto paths = frame.Heap().ResolveList(manager.Paths);
    for (int i = 0; i < paths.Count(); ++i) {
      const PathInstance& path = frame.Entities().Get<PathInstance>(paths[i]);
      if (keep(path)) temp.Add(path);
    }
  }
  return temp.Count();
}

}  // namespace

// Works on whatever CollectPaths left in the scratch list, so it has to follow that call directly,
// and it empties the list again.
PathInstance RecordMethods<PathManager>::PickRandom(Frame& frame) {
  auto temp = frame.Heap().ResolveList(Self().TempPaths);
  PathInstance chosen{};
  // Nothing eligible: no path (no draw); the caller skips what needed one.
  if (temp.Count() > 0) chosen = temp[MathUtils::GetRandomNumber(frame, 0, temp.Count() - 1)];
  temp.Clear();
  return chosen;
}

PathInstance RecordMethods<PathManager>::GetRandomPath(Frame& frame, bool includeAlternativePaths, int minPathLength,
                                                       bool includeSpecialPaths) {
  // Lanes are entries of their own in the path list, so each eligible lane is a separate candidate
  // and the pick may be a side lane.
  const int eligible = CollectPaths(frame, Self(), [&](const PathInstance& path) {
    if (path.isAlternativePath && !includeAlternativePaths) return false;
    if (path.isSpecialSpawnerPath && !includeSpecialPaths) return false;
    const int length = path.PathNodes.Handle == 0 ? 0 : frame.Heap().ResolveList(path.PathNodes).Count();
    return length >= minPathLength;
  });
  // When no path is long enough, the length demand is dropped. The retry passes 0, which fails
  // this test, so it recurses at most once.
  if (minPathLength >= 1 && eligible == 0) {
    return GetRandomPath(frame, includeAlternativePaths, 0, includeAlternativePaths);
  }
  return PickRandom(frame);
}

PathInstance RecordMethods<PathManager>::PickRandomFlagged(Frame& frame, lockstep::FrameBool PathInstance::*flag) {
  CollectPaths(frame, Self(), [&](const PathInstance& path) { return static_cast<bool>(path.*flag); });
  return PickRandom(frame);
}

PathInstance RecordMethods<PathManager>::GetRandomAlternativePath(Frame& frame) {
  return PickRandomFlagged(frame, &PathInstance::isAlternativePath);
}

PathInstance RecordMethods<PathManager>::GetRandomSpecialSpawnerPath(Frame& frame) {
  return PickRandomFlagged(frame, &PathInstance::isSpecialSpawnerPath);
}

PathInstance RecordMethods<PathManager>::GetPathWithClosestStartToPosition(Frame& frame, FixedVector2 worldPosition,
                                                                           bool includeAlternativePaths) const {
  const FixedVector2 position = PathsUtils::ToPlayer0Position(worldPosition);
  PathInstance best{};
  if (Self().Paths.Handle == 0) return best;
  const auto paths = frame.Heap().ResolveList(Self().Paths);
  bool found = false;
  FixedPoint bestDistance = FixedPoint::MaxValue();
  for (int i = 0; i < paths.Count(); ++i) {
    const PathInstance& path = frame.Entities().Get<PathInstance>(paths[i]);
    if (path.isAlternativePath && !includeAlternativePaths) continue;
    // Paths without nodes have no start to measure from and are passed over before node 0 is read.
    if (path.PathNodes.Handle == 0 || frame.Heap().ResolveList(path.PathNodes).Count() == 0) continue;
    const FixedPoint d = lockstep::Distance(position, PathsUtils::GetNodePosition(frame, path.PathNodes, 0));
    // The found flag admits the first candidate whatever its distance; after that only a strictly
    // smaller distance replaces it.
    if (!found || d < bestDistance) {
      found = true;
      bestDistance = d;
      best = path;
    }
  }
  return best;
}

FixedVector2 RecordMethods<PathManager>::GetClosestPathToPosition(Frame& frame, FixedVector2 position,
                                                                  PathInstance& closestPath,
                                                                  EntityHandle& pathInstanceEntity,
                                                                  bool includeAlternativePaths,
                                                                  WaveSubpathType subpathType) const {
  // Passes the frame's own generator by reference, so asking this question changes simulation
  // state and must happen identically on every peer.
  return ClosestPathToPosition(frame, frame.Globals().RngSession, Self(), position, closestPath, pathInstanceEntity,
                               includeAlternativePaths, subpathType);
}

FixedVector2 RecordMethods<PathManager>::GetClosestPathToPosition(const Frame& frame, FixedVector2 position,
                                                                  PathInstance& closestPath,
                                                                  EntityHandle& pathInstanceEntity,
                                                                  bool includeAlternativePaths,
                                                                  WaveSubpathType subpathType) const {
  lockstep::FrameRandom copy = frame.Globals().RngSession;
  return ClosestPathToPosition(frame, copy, Self(), position, closestPath, pathInstanceEntity, includeAlternativePaths,
                               subpathType);
}

int RecordMethods<PathManager>::GetClosestNodeToPosition(Frame& frame, FixedVector2 position, EntityHandle path,
                                                         FixedPoint& distance) {
  // Callers that receive -1 also see the largest distance, so a comparison by distance ranks the
  // missing path last.
  distance = FixedPoint::MaxValue();
  const PathInstance* instance = frame.Entities().TryGet<PathInstance>(path);
  if (instance == nullptr || instance->PathNodes.Handle == 0) return -1;
  const auto nodes = frame.Heap().ResolveList(instance->PathNodes);
  int bestIndex = -1;
  for (int k = 0; k < nodes.Count(); ++k) {
    const FixedPoint d = lockstep::DistanceSquared(position, NodePosition(frame, nodes[k]));
    // Strict comparison, so of two equally near nodes the one closer to the entry is returned.
    if (bestIndex < 0 || d < distance) {
      bestIndex = k;
      distance = d;
    }
  }
  return bestIndex;
}

FixedVector2 RecordMethods<PathManager>::GetClosestPositionInGivenPath(Frame& frame, FixedVector2 position,
                                                                       const PathInstance& desiredPath) {
  const FixedVector2 folded = FoldUp(position);
  // Stays the answer when the path has no segment, as with a zeroed instance.
  FixedVector2 result = folded;
  FixedPoint best = FixedPoint::MaxValue();
  // Near ties draw from the session generator here too, although only one path is scanned.
  ScanSegments(frame, frame.Globals().RngSession, folded, desiredPath, best, result);
  return result;
}

FixedVector2 RecordMethods<PathManager>::GetPositionCenterOfNearPath(Frame& frame, FixedVector2 position, int player,
                                                                     bool includeAlternativePaths) const {
  PathInstance closest{};
  EntityHandle entity = EntityHandle::None;
  // Only the path number is needed from this search, so a hit on any lane will do; the point
  // itself is computed again on the centre lane below.
  static_cast<void>(
      GetClosestPathToPosition(frame, position, closest, entity, includeAlternativePaths, WaveSubpathType::Random));
  return PathQueries::GetCenteredPostion(frame, closest.PathNum, position, player);
}

int RecordMethods<PathManager>::GetPathCount(Frame& frame) const {
  if (Self().Paths.Handle == 0) return 0;
  // Each main path is listed with its two lanes, so 6 entries mean 2 paths. The division is valid
  // only after the lanes have been generated.
  return frame.Heap().ResolveList(Self().Paths).Count() / 3;
}

// ---------------------------------------------------------------- PathsUtils (path queries)

FixedVector2 PathQueries::GetCenteredPostion(Frame& frame, std::uint8_t pathNum, FixedVector2 positionToCenter,
                                            int invertYForPlayer) {
  FixedVector2 result = FoldUp(positionToCenter);
  if (const PathManager* manager = targeting::PathManagerOf(frame); manager != nullptr) {
    EntityHandle entity = EntityHandle::None;
    PathInstance centre{};
    // The return value can be ignored: a failed lookup leaves a zeroed instance, for which the
    // next call returns the folded position.
    manager->TryGetPath(frame, pathNum, 0, entity, centre);
    result = PathManager::GetClosestPositionInGivenPath(frame, positionToCenter, centre);
  }
  return invertYForPlayer == 0 ? FixedVector2{result.X, -result.Y} : result;
}

FixedVector2 PathQueries::GetClosestPathPositionWithOffset(Frame& frame, FixedVector2 entityPos,
                                                          FixedPoint forwardOffset, bool centerPosition) {
  EntityHandle pathEntity = EntityHandle::None;
  int startNode = 0;
  return GetClosestPathPositionWithOffset(frame, entityPos, forwardOffset, centerPosition, WaveSubpathType::Random,
                                          pathEntity, startNode);
}

FixedVector2 PathQueries::GetClosestPathPositionWithOffset(Frame& frame, FixedVector2 entityPos,
                                                          FixedPoint forwardOffset, bool centerPosition,
                                                          WaveSubpathType subpath, EntityHandle& pathEntity,
                                                          int& startNode) {
  const FixedVector2 p = PathsUtils::ToPlayer0Position(entityPos);
  pathEntity = EntityHandle::None;
  startNode = 0;
  FixedVector2 c = p;
  const PathManager* manager = targeting::PathManagerOf(frame);
  if (manager != nullptr) {
    PathInstance closestPath{};
    // Alternative paths are left out of this query. The point and pathEntity come from the same
    // lane, which the node search below then uses.
    c = manager->GetClosestPathToPosition(frame, p, closestPath, pathEntity, false, subpath);
    FixedPoint distance;
    const int k = PathManager::GetClosestNodeToPosition(frame, p, pathEntity, distance);
    // The sign of the offset selects the direction, and the backward walk receives it as a
    // positive distance.
    if (pathEntity != EntityHandle::None && forwardOffset.Raw > 0) {
      c = closestPath.GetPositionAfterMovementForwardOnPath(frame, c, k, forwardOffset, startNode);
    } else if (pathEntity != EntityHandle::None && forwardOffset.Raw < 0) {
      c = closestPath.GetPositionAfterMovementBackwardsOnPath(frame, c, k, -forwardOffset, startNode);
    } else {
      // Without a move the nearest node's index is reported, which is -1 when no path was found.
      startNode = k;
    }
    // Centring comes after the move, so the offset is walked on the chosen lane and the result is
    // then projected onto the centre. Passing -1 keeps y unnegated, leaving the mirroring to the
    // return below.
    if (centerPosition) c = GetCenteredPostion(frame, closestPath.PathNum, c, -1);
  }
  // Mirrors back once, judged by the original position: for an entity at y = 5, a result of (1,
  // -4) is returned as (1, 4).
  return entityPos.Y.Raw > 0 ? FixedVector2{c.X, -c.Y} : c;
}

}  // namespace sim
