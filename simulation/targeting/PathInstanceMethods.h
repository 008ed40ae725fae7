#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct PathInstance;
struct PathManager;
enum class WavePathType : std::int32_t;
enum class WaveSubpathType : std::uint8_t;

// One path: its node entities in walk order, entry first. Positions are authored.
template <>
struct RecordMethods<PathInstance> : RecordSelf<PathInstance> {
  // The last node's position mirrored for owner, z = 0.
  [[nodiscard]] lockstep::FixedVector3 GetExitPosition(Frame& frame, lockstep::PlayerIndex owner) const;
  // Distance along the path from currentPosition (authored), heading for currentNode; 0 when
  // currentNode is not a node index.
  [[nodiscard]] lockstep::FixedPoint GetDistanceToExit(Frame& frame, lockstep::FixedVector2 currentPosition,
                                                       int currentNode, bool reverseDirection) const;
  // newStartNode is the lower node index of the segment that holds the result.
  [[nodiscard]] lockstep::FixedVector2 GetPositionAfterMovementForwardOnPath(Frame& frame,
                                                                             lockstep::FixedVector2 startPosition,
                                                                             int currentNode,
                                                                             lockstep::FixedPoint distanceToMove,
                                                                             int& newStartNode) const;
  [[nodiscard]] lockstep::FixedVector2 GetPositionAfterMovementBackwardsOnPath(Frame& frame,
                                                                               lockstep::FixedVector2 startPosition,
                                                                               int currentNode,
                                                                               lockstep::FixedPoint distanceToMove,
                                                                               int& newStartNode) const;
  // currentPos aligned with nextNodePos along the dominant axis of startNodePos -> nextNodePos.
  [[nodiscard]] static lockstep::FixedVector2 GetPosAligned(lockstep::FixedVector2 currentPos,
                                                            lockstep::FixedVector2 startNodePos,
                                                            lockstep::FixedVector2 nextNodePos);
};

// The board's paths: the authored main paths, then a right and a left lane per main path.
template <>
struct RecordMethods<PathManager> : RecordSelf<PathManager> {
  [[nodiscard]] static PathManager* Instance(Frame& frame);
  // Numbers the main paths, generates the lanes and fills in the nodes' facing data.
  void Initialize(Frame& frame);

  // A negative subPath draws the lane. False, a none entity and a zeroed instance when missing.
  bool TryGetPath(Frame& frame, std::uint8_t pathNum, std::int8_t subPath, lockstep::EntityHandle& path,
                  PathInstance& instance) const;
  bool TryGetPath(Frame& frame, WavePathType pathType, WaveSubpathType subpathType, lockstep::EntityHandle& path,
                  PathInstance& instance) const;

  // Random choices; a zeroed instance (no nodes) when no entry is eligible.
  [[nodiscard]] PathInstance GetRandomPath(Frame& frame, bool includeAlternativePaths, int minPathLength,
                                           bool includeSpecialPaths);
  [[nodiscard]] PathInstance GetRandomAlternativePath(Frame& frame);
  [[nodiscard]] PathInstance GetRandomSpecialSpawnerPath(Frame& frame);

  // The path whose first node is nearest to the folded position; earliest wins ties.
  [[nodiscard]] PathInstance GetPathWithClosestStartToPosition(Frame& frame, lockstep::FixedVector2 worldPosition,
                                                               bool includeAlternativePaths) const;
  // Nearest point on any path, in authored coordinates.
  lockstep::FixedVector2 GetClosestPathToPosition(Frame& frame, lockstep::FixedVector2 position,
                                                  PathInstance& closestPath,
                                                  lockstep::EntityHandle& pathInstanceEntity,
                                                  bool includeAlternativePaths, WaveSubpathType subpathType) const;
  // The same answer the simulation would give for the frame's state, drawn from a copy of the
  // frame's generator: the frame is left untouched (what a view may ask of a shown frame).
  lockstep::FixedVector2 GetClosestPathToPosition(const Frame& frame, lockstep::FixedVector2 position,
                                                  PathInstance& closestPath,
                                                  lockstep::EntityHandle& pathInstanceEntity,
                                                  bool includeAlternativePaths, WaveSubpathType subpathType) const;
  // Index of the nearest node (-1 for an empty path) and its squared distance; no folding.
  static int GetClosestNodeToPosition(Frame& frame, lockstep::FixedVector2 position, lockstep::EntityHandle path,
                                      lockstep::FixedPoint& distance);
  // Nearest point on desiredPath, in authored coordinates.
  [[nodiscard]] static lockstep::FixedVector2 GetClosestPositionInGivenPath(Frame& frame,
                                                                            lockstep::FixedVector2 position,
                                                                            const PathInstance& desiredPath);
  // Nearest point on the centre lane of the nearest path, y negated when player is 0.
  [[nodiscard]] lockstep::FixedVector2 GetPositionCenterOfNearPath(Frame& frame, lockstep::FixedVector2 position,
                                                                   int player, bool includeAlternativePaths) const;
  [[nodiscard]] int GetPathCount(Frame& frame) const;

 private:
  void GenerateSubPaths(Frame& frame);
  void InitializePaths(Frame& frame);
  PathInstance PickRandom(Frame& frame);
  // Picks among the paths whose given flag is set.
  PathInstance PickRandomFlagged(Frame& frame, lockstep::FrameBool PathInstance::*flag);
};

}  // namespace sim
