/*
 * Maps world positions to tiles of a board stored once, for player 0, and answers path questions
 * on top of that mapping. A position becomes fixed-point quotients, then a tile index, with
 * positions off the grid either refused or clamped; centres and bounds are worked out back from
 * the index. The segment query joins both directions: it clips the segment by the current tile's
 * rectangle, steps across the side it leaves by, and remembers the last path tile crossed. No
 * method here changes the grid's own fields; results go out through return values, out parameters
 * or a list on the frame's heap.
 */
#include <array>

#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/units/BoardGeometry.h"

namespace sim {

using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

namespace {

constexpr std::int64_t EdgeTolerance = 3275;  // just under 0.05 of a tile

bool Has(AITileDirection set, AITileDirection bit) {
  return (static_cast<std::int32_t>(set) & static_cast<std::int32_t>(bit)) != 0;
}

}  // namespace

GridManager* RecordMethods<GridManager>::Instance(Frame& frame) {
  return frame.Entities().TryGetSingleton<GridManager>();
}

const GridManager* RecordMethods<GridManager>::Instance(const Frame& frame) {
  return frame.Entities().TryGetSingleton<GridManager>();
}

// The row is counted down from Offset.Y along -|y|, so both boards share a row for the same |y|; X
// is used as it is. With Offset (-4, -1) and TileSize 1, (-1.5, 3.25) and (-1.5, -3.25) both give
// u = 2.5 and v = 2.25, hence column 2, row 2.
void RecordMethods<GridManager>::ColumnRow(FixedVector2 worldPosition, std::int64_t& column, std::int64_t& row,
                                           FixedPoint& u, FixedPoint& v) const {
  const GridManager& self = Self();
  u = (worldPosition.X - self.Offset.X) / self.TileSize;
  v = (self.Offset.Y + lockstep::Abs(worldPosition.Y)) / self.TileSize;
  // The shift rounds down rather than toward zero, so u = -0.02 gives column -1. The edge
  // tolerance in TryGetClosestTile relies on this to tell "just outside" from column 0.
  column = u.Raw >> FixedPoint::FractionalBits;
  row = v.Raw >> FixedPoint::FractionalBits;
}

bool RecordMethods<GridManager>::TryGetClosestTile(FixedVector2 worldPosition, std::uint16_t& tileIndex) const {
  const GridManager& self = Self();
  std::int64_t column = 0;
  std::int64_t row = 0;
  FixedPoint u;
  FixedPoint v;
  ColumnRow(worldPosition, column, row, u, v);
  constexpr std::int64_t FractionMask = FixedPoint::One - 1;
  // Past the far edge the fraction is the overshoot: with 10 columns, u = 10.03 is pulled back to
  // column 9, while u = 10.06 stays at 10 and is refused below.
  if (column == self.ColumnCount && (u.Raw & FractionMask) < EdgeTolerance) column = self.ColumnCount - 1;
  if (row == self.RowCount && (v.Raw & FractionMask) < EdgeTolerance) row = self.RowCount - 1;
  // Before the near edge the overshoot is -u itself, since the fraction bits of a negative value
  // count up from the lower whole number: u = -0.03 is accepted as column 0.
  if (column == -1 && (-u).Raw < EdgeTolerance) column = 0;
  if (row == -1 && (-v).Raw < EdgeTolerance) row = 0;
  tileIndex = 0;
  if (row < 0 || column < 0 || column >= self.ColumnCount || row >= self.RowCount) return false;
  // The index is 16 bits wide, so a grid must not hold more than 65536 tiles. Column 3, row 2 of a
  // 10-column grid is tile 23.
  tileIndex = static_cast<std::uint16_t>(column + row * self.ColumnCount);
  return true;
}

// Gives an index even for a position off the board: on 10 columns u = 12.4 lands in column 9 and u
// = -3.2 in column 0. Where being off the board matters, TryGetClosestTile is the one to ask.
std::uint16_t RecordMethods<GridManager>::GetClosestTile(FixedVector2 worldPosition) const {
  const GridManager& self = Self();
  std::int64_t column = 0;
  std::int64_t row = 0;
  FixedPoint u;
  FixedPoint v;
  ColumnRow(worldPosition, column, row, u, v);
  if (column > self.ColumnCount - 1) column = self.ColumnCount - 1;
  if (column < 0) column = 0;
  if (row > self.RowCount - 1) row = self.RowCount - 1;
  if (row < 0) row = 0;
  return static_cast<std::uint16_t>(column + row * self.ColumnCount);
}

FixedVector2 RecordMethods<GridManager>::GetTilePosition(std::uint16_t index) const {
  const GridManager& self = Self();
  // Guards the remainder and division below against a grid with no columns.
  if (self.ColumnCount == 0) return self.Offset;
  const std::int64_t column = index % self.ColumnCount;
  const std::int64_t row = index / self.ColumnCount;
  const FixedPoint half = self.TileSize / 2;
  // Rows grow downward while y grows upward, so the row is subtracted. With Offset (-4, -1),
  // TileSize 1 and 10 columns, tile 23 has its centre at (-0.5, -3.5). The index is not checked
  // against RowCount.
  return {self.Offset.X + self.TileSize * column + half, self.Offset.Y - self.TileSize * row - half};
}

FixedVector2 RecordMethods<GridManager>::GetTilePosition(std::uint16_t index, AITileDirection tileSector) const {
  const FixedVector2 centre = GetTilePosition(index);
  const FixedPoint third = Self().TileSize / 3;
  switch (tileSector) {
    case AITileDirection::Up: return {centre.X, centre.Y + third};
    case AITileDirection::Down: return {centre.X, centre.Y - third};
    case AITileDirection::Left: return {centre.X - third, centre.Y};
    case AITileDirection::Right: return {centre.X + third, centre.Y};
    default: return centre;
  }
}

// The bounds lie on player 0's board, and yMin is the tile's lower edge although row numbers grow
// downward. The segment walk clips against these bounds.
void RecordMethods<GridManager>::GetTileCoordinates(std::uint16_t tile, FixedPoint& xMin, FixedPoint& xMax,
                                                    FixedPoint& yMin, FixedPoint& yMax) const {
  const FixedVector2 centre = GetTilePosition(tile);
  const FixedPoint half = Self().TileSize / 2;
  xMin = centre.X - half;
  xMax = centre.X + half;
  yMin = centre.Y - half;
  yMax = centre.Y + half;
}

bool RecordMethods<GridManager>::IsTileInPath(Frame& frame, std::uint16_t tileIndex) const {
  // A grid without a tile list has handle 0 and answers false before the handle is resolved.
  if (Self().TileTypes.Handle == 0) return false;
  const auto types = frame.Heap().ResolveList(Self().TileTypes);
  return tileIndex < types.Count() && types[tileIndex] == TileType::Path;
}

bool RecordMethods<GridManager>::IsPositionInPath(Frame& frame, FixedVector2 worldPosition) const {
  std::uint16_t tile = 0;
  // The order matters: a failed look-up leaves tile at 0, and asking about that would answer for
  // the top left tile.
  return TryGetClosestTile(worldPosition, tile) && IsTileInPath(frame, tile);
}

bool RecordMethods<GridManager>::IsTileInPath(const Frame& frame, std::uint16_t tileIndex) const {
  lockstep::FrameListView<TileType> types;
  if (!frame.Heap().TryView(Self().TileTypes, types)) return false;
  return tileIndex < types.Count() && types[tileIndex] == TileType::Path;
}

bool RecordMethods<GridManager>::IsPositionInPath(const Frame& frame, FixedVector2 worldPosition) const {
  std::uint16_t tile = 0;
  return TryGetClosestTile(worldPosition, tile) && IsTileInPath(frame, tile);
}

AITileDirection RecordMethods<GridManager>::GetTileSection(FixedVector2 worldPosition, FixedVector2 tilePosition) const {
  constexpr auto all = static_cast<AITileDirection>(
      static_cast<std::int32_t>(AITileDirection::Up) | static_cast<std::int32_t>(AITileDirection::Down) |
      static_cast<std::int32_t>(AITileDirection::Left) | static_cast<std::int32_t>(AITileDirection::Right));
  return GetPathTileSection(all, worldPosition, tilePosition);
}

AITileDirection RecordMethods<GridManager>::GetPathTileSection(AITileDirection tileDirections,
                                                               FixedVector2 worldPosition,
                                                               FixedVector2 tilePosition) const {
  // A sixth to either side of the centre makes a middle band a third of a tile wide: with TileSize
  // 1, an offset of 0.1 still counts as central and 0.2 does not.
  const FixedPoint a = Self().TileSize / 6;
  // Only worldPosition is folded here, so tilePosition must already be on player 0's board, as
  // GetTilePosition returns it.
  const FixedVector2 p = PathsUtils::ToPlayer0Position(worldPosition);
  const FixedPoint dx = p.X - tilePosition.X;
  const FixedPoint dy = p.Y - tilePosition.Y;
  const bool right = dx.Raw > 0;
  const bool up = dy.Raw > 0;
  const AITileDirection horizontal = right ? AITileDirection::Right : AITileDirection::Left;
  const AITileDirection vertical = up ? AITileDirection::Up : AITileDirection::Down;
  const bool horizontalBeyond = right ? dx > a : dx < -a;
  const bool verticalBeyond = up ? dy > a : dy < -a;
  const bool horizontalOpen = Has(tileDirections, horizontal);
  const bool verticalOpen = Has(tileDirections, vertical);

  // A closed direction is not returned, even when the offset toward it is the larger one. With
  // only Right open and an offset of (0.2, 0.3) on a tile of size 1, the answer is Right.
  if (!horizontalOpen && !verticalOpen) return AITileDirection::Center;
  if (!verticalOpen) return horizontalBeyond ? horizontal : AITileDirection::Center;
  if (!horizontalOpen) return verticalBeyond ? vertical : AITileDirection::Center;
  if (right == up) {
    const FixedPoint ax = lockstep::Abs(dx);
    const FixedPoint ay = lockstep::Abs(dy);
    if (ay > ax && verticalBeyond) return vertical;
    if (ax >= ay && horizontalBeyond) return horizontal;
    return AITileDirection::Center;
  }
  return verticalBeyond ? vertical : AITileDirection::Center;
}

std::uint16_t RecordMethods<GridManager>::GetClosestTileSector(FixedVector2 worldPosition, AITileDirection directions,
                                                               AITileDirection& section) const {
  // The tile is clamped, so for a position off the board the section is measured from the centre
  // of the nearest edge tile.
  const std::uint16_t tile = GetClosestTile(worldPosition);
  section = GetPathTileSection(directions, worldPosition, GetTilePosition(tile));
  return tile;
}

void RecordMethods<GridManager>::CollectTilesFromPath(Frame& frame, lockstep::PlayerIndex owner,
                                                      const PathInstance& pathInstance,
                                                      lockstep::ListPtr<FixedVector3> result) const {
  const GridManager& self = Self();
  auto out = frame.Heap().ResolveList(result);
  // Cleared before the early return, so a path without nodes leaves an empty list and not the
  // previous content.
  out.Clear();
  if (self.ColumnCount == 0 || self.Tiles.Handle == 0 || pathInstance.PathNodes.Handle == 0) return;
  const auto tiles = frame.Heap().ResolveList(self.Tiles);
  const int nodeCount = frame.Heap().ResolveList(pathInstance.PathNodes).Count();
  const std::int32_t columns = self.ColumnCount;
  // Works on pairs of neighbouring nodes; a path with fewer than two nodes adds nothing.
  for (int i = 0; i + 1 < nodeCount; ++i) {
    const std::uint16_t a = GetClosestTile(PathsUtils::GetNodePosition(frame, owner, pathInstance.PathNodes, i, {}));
    const std::uint16_t b =
        GetClosestTile(PathsUtils::GetNodePosition(frame, owner, pathInstance.PathNodes, i + 1, {}));
    std::int32_t column = a % columns;
    std::int32_t row = a / columns;
    const std::int32_t targetColumn = b % columns;
    const std::int32_t targetRow = b / columns;
    // Adds a and stops before b, because the next pair starts at b and would add it twice. With 10
    // columns, going from tile 12 to tile 34 adds 12, 13, 14 and 24. The last node's tile is not
    // added.
    while (column + row * columns != b) {
      // Both ends are clamped into the grid, so the walk stays inside it, but Tiles must hold an
      // entry for each grid index.
      const FixedVector2 centre = PathsUtils::TransformPosition(owner, tiles[column + row * columns]);
      out.Add({centre.X, centre.Y, FixedPoint::Zero()});
      // Moves along the row first, then along the column, one side neighbour at a time; once the
      // columns match, the row must still differ or the loop would have ended.
      if (column != targetColumn) {
        column += column < targetColumn ? 1 : -1;
      } else {
        row += row < targetRow ? 1 : -1;
      }
    }
  }
}

bool RecordMethods<GridManager>::GetFurthestPathPositionInSegment(const Frame& frame, FixedVector2 fromClientPosition,
                                                                  FixedVector2 toClientPosition,
                                                                  FixedVector2& targetClientPosition,
                                                                  std::uint16_t& toTile, bool enableOutOfPath) const {
  const GridManager& self = Self();
  const FixedVector2 from = fromClientPosition;
  const FixedVector2 to = toClientPosition;
  const std::uint16_t fromTile = GetClosestTile(from);
  bool stopAtTarget = false;
  if (TryGetClosestTile(to, toTile)) {
    // The look-up folds y, so a target on the upper board would find a tile too; the sign test
    // keeps it from being accepted as a point on the lower one. An accepted target is returned at
    // once, without looking at the tiles in between.
    if (to.Y.Raw <= 0 && (enableOutOfPath || IsPositionInPath(frame, to))) {
      targetClientPosition = to;
      return true;
    }
    // Reached with a target on the grid but not accepted. Its tile may end the walk only if it
    // lies on the lower board; otherwise the index belongs to the folded position, which the
    // segment need not reach.
    stopAtTarget = to.Y.Raw <= 0;
  } else {
    toTile = 0;
  }

  // The walk stops on the target's own tile, whatever toTile later reports.
  const std::uint16_t targetTile = toTile;
  FixedVector2 best = from;
  if (!(stopAtTarget && fromTile == targetTile)) {
    std::uint16_t current = fromTile;
    // Bounds the loop by the tile count; a straight line enters a tile at most once, so a normal
    // walk ends sooner.
    const std::int32_t maxSteps = self.RowCount * self.ColumnCount + 4;
    for (std::int32_t step = 0; step < maxSteps; ++step) {
      FixedPoint xMin, xMax, yMin, yMax;
      GetTileCoordinates(current, xMin, xMax, yMin, yMax);
      FixedVector2 p1, p2;
      AITileDirection first = AITileDirection::None;
      AITileDirection second = AITileDirection::None;
      const bool hit =
          GetIntersectionWithRectangle(from.X, from.Y, to.X, to.Y, xMin, yMin, xMax, yMax, p1, p2, first, second);
      // Each path tile crossed replaces the earlier result, so the furthest one wins even across a
      // gap: with tiles 12 and 14 on the path and 13 off it, best ends where the segment leaves
      // 14.
      if (hit && IsTileInPath(frame, current)) {
        best = p2;
        toTile = current;
      }
      std::uint16_t next = 0;
      bool moved = false;
      switch (second) {
        case AITileDirection::Up: moved = GridUtils::TryGetTileAbove(current, self.ColumnCount, next); break;
        case AITileDirection::Down:
          moved = GridUtils::TryGetTileBelow(current, self.ColumnCount, self.RowCount, next);
          break;
        case AITileDirection::Left: moved = GridUtils::TryGetTileToLeft(current, self.ColumnCount, next); break;
        case AITileDirection::Right: moved = GridUtils::TryGetTileToRight(current, self.ColumnCount, next); break;
        // No exit side was found, so there is no neighbour to step to. The caller gets the plain
        // target with false, and best is dropped.
        default:
          targetClientPosition = to;
          return false;
      }
      if (!moved) break;
      current = next;
      if (stopAtTarget && current == targetTile) break;
    }
  }
  targetClientPosition = best;
  // False when the result is still the start and the start is off the path. A start on the path
  // counts as success even if no progress was made.
  return !(best == from && !IsPositionInPath(frame, from));
}

// Liang-Barsky clipping: t runs from 0 at the start to 1 at the end, and each edge narrows the
// range t0 to t1. For (0.5, 0.5) to (2.5, 0.5) and a unit square at the origin, the right edge
// gives 0.5 / 2 = 0.25, so p2 is (1, 0.5), the second side is Right and the first stays None.
bool RecordMethods<GridManager>::GetIntersectionWithRectangle(FixedPoint x1, FixedPoint y1, FixedPoint x2,
                                                              FixedPoint y2, FixedPoint xMin, FixedPoint yMin,
                                                              FixedPoint xMax, FixedPoint yMax, FixedVector2& p1,
                                                              FixedVector2& p2, AITileDirection& firstIntersectionSide,
                                                              AITileDirection& secondIntersectionSide) {
  const FixedPoint dx = x2 - x1;
  const FixedPoint dy = y2 - y1;
  const std::array<FixedPoint, 4> p{-dx, dx, -dy, dy};
  const std::array<FixedPoint, 4> q{x1 - xMin, xMax - x1, y1 - yMin, yMax - y1};
  // The order must match p and q, as one index reads all three.
  constexpr std::array<AITileDirection, 4> sides{AITileDirection::Left, AITileDirection::Right, AITileDirection::Down,
                                                 AITileDirection::Up};
  FixedPoint t0 = FixedPoint::Zero();
  FixedPoint t1 = FixedPoint::OneValue();
  firstIntersectionSide = AITileDirection::None;
  secondIntersectionSide = AITileDirection::None;
  bool miss = false;
  for (std::size_t edge = 0; edge < 4; ++edge) {
    // The segment runs parallel to this edge, so dividing would be by zero. A negative q puts it
    // wholly outside; otherwise the edge sets no limit.
    if (p[edge].Raw == 0) {
      if (q[edge].Raw < 0) {
        miss = true;
        break;
      }
      continue;
    }
    const FixedPoint r = q[edge] / p[edge];
    // A negative p means the segment enters across this edge, a positive one that it leaves. The
    // strict comparisons let the earlier edge win a tie, so leaving exactly through the top right
    // corner reports Right, not Up.
    if (p[edge].Raw < 0 && r > t0) {
      t0 = r;
      firstIntersectionSide = sides[edge];
    } else if (p[edge].Raw > 0 && r < t1) {
      t1 = r;
      secondIntersectionSide = sides[edge];
    }
  }
  // The points are zeroed on a miss, but the sides keep what was found so far, and the segment
  // walk still steps by the second one.
  if (miss || t0 > t1) {
    p1 = FixedVector2::Zero();
    p2 = FixedVector2::Zero();
    return false;
  }
  const FixedVector2 start{x1, y1};
  const FixedVector2 d{dx, dy};
  p1 = start + d * t0;
  p2 = start + d * t1;
  return true;
}

}  // namespace sim
