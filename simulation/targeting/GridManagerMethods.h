#pragma once

#include <cstdint>

#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct GridManager;
struct PathInstance;
enum class AITileDirection : std::int32_t;

// The board grid, stored for player 0's board; positions on player 1's board are folded
// (y = -|y|) before they are looked up. Tile index = column + row * ColumnCount, row 0 on top.
template <>
struct RecordMethods<GridManager> : RecordSelf<GridManager> {
  [[nodiscard]] static GridManager* Instance(Frame& frame);
  [[nodiscard]] static const GridManager* Instance(const Frame& frame);

  // The tile under the folded position, tolerating 0.05 of a tile past the outer edges.
  bool TryGetClosestTile(lockstep::FixedVector2 worldPosition, std::uint16_t& tileIndex) const;
  // The tile under the folded position with column and row clamped into the grid.
  [[nodiscard]] std::uint16_t GetClosestTile(lockstep::FixedVector2 worldPosition) const;
  [[nodiscard]] lockstep::FixedVector2 GetTilePosition(std::uint16_t index) const;
  // The centre moved TileSize / 3 toward Up, Down, Left or Right; the centre for any other sector.
  [[nodiscard]] lockstep::FixedVector2 GetTilePosition(std::uint16_t index, AITileDirection tileSector) const;
  void GetTileCoordinates(std::uint16_t tile, lockstep::FixedPoint& xMin, lockstep::FixedPoint& xMax,
                          lockstep::FixedPoint& yMin, lockstep::FixedPoint& yMax) const;
  [[nodiscard]] bool IsTileInPath(Frame& frame, std::uint16_t tileIndex) const;
  [[nodiscard]] bool IsPositionInPath(Frame& frame, lockstep::FixedVector2 worldPosition) const;
  // The same for reading: a tile list the frame does not hold answers false.
  [[nodiscard]] bool IsTileInPath(const Frame& frame, std::uint16_t tileIndex) const;
  [[nodiscard]] bool IsPositionInPath(const Frame& frame, lockstep::FixedVector2 worldPosition) const;
  [[nodiscard]] AITileDirection GetTileSection(lockstep::FixedVector2 worldPosition,
                                               lockstep::FixedVector2 tilePosition) const;
  // The sector of the folded position, limited to the open directions.
  [[nodiscard]] AITileDirection GetPathTileSection(AITileDirection tileDirections, lockstep::FixedVector2 worldPosition,
                                                   lockstep::FixedVector2 tilePosition) const;
  std::uint16_t GetClosestTileSector(lockstep::FixedVector2 worldPosition, AITileDirection directions,
                                     AITileDirection& section) const;
  // Clears result and fills it with the centres of the tiles the path crosses, on owner's board.
  void CollectTilesFromPath(Frame& frame, lockstep::PlayerIndex owner, const PathInstance& pathInstance,
                            lockstep::ListPtr<lockstep::FixedVector3> result) const;
  // The furthest point of from -> to that still lies on a path tile. Reads the frame only.
  bool GetFurthestPathPositionInSegment(const Frame& frame, lockstep::FixedVector2 fromClientPosition,
                                        lockstep::FixedVector2 toClientPosition,
                                        lockstep::FixedVector2& targetClientPosition, std::uint16_t& toTile,
                                        bool enableOutOfPath) const;

  // Clips the segment (x1, y1) -> (x2, y2) by the rectangle; sides are Left, Right, Down or Up
  // (0 for none: a second side of 0 means the segment ends inside).
  static bool GetIntersectionWithRectangle(lockstep::FixedPoint x1, lockstep::FixedPoint y1, lockstep::FixedPoint x2,
                                           lockstep::FixedPoint y2, lockstep::FixedPoint xMin,
                                           lockstep::FixedPoint yMin, lockstep::FixedPoint xMax,
                                           lockstep::FixedPoint yMax, lockstep::FixedVector2& p1,
                                           lockstep::FixedVector2& p2, AITileDirection& firstIntersectionSide,
                                           AITileDirection& secondIntersectionSide);

 private:
  // Unclamped column and row of the folded position, and the quotients they came from.
  void ColumnRow(lockstep::FixedVector2 worldPosition, std::int64_t& column, std::int64_t& row,
                 lockstep::FixedPoint& u, lockstep::FixedPoint& v) const;
};

}  // namespace sim
