/*
 * Derives the data a stage's board needs from the objects placed in its scene. BoardGrid converts
 * between positions and tiles, row 0 at the top. BakeGrid first bakes the paths, then walks along
 * their segments to fill the tile types, the path masks and the AI points. BakeHolders scores
 * tower holders from those types and masks, which is why BakeStage runs it second. Results land in
 * the components' Prototype fields and problems in the BakeReport. AdjustPositionsToGrid moves
 * path nodes, so distances and tiles need a bake after it.
 */
#include "tools/stage/bake/GridBake.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/lockstep/FixedMath.h"
#include "simulation/core/MathUtils.h"
#include "simulation/authoring/engine/SceneExport.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/units/BoardGeometry.h"

namespace stage {

using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using sim::AITileDirection;
using sim::authoring::AuthoredEntity;

namespace {

constexpr float NormaliseEpsilon = 0.00001f;
// The walk starts slightly past a node, in scene units along the segment.
constexpr float MarchStart = 0.01f;
constexpr float MarchStep = 0.1f;
// Compared with a squared distance, so it stands for a radius of 0.1 units.
constexpr float CentreRadiusSquared = 0.01f;

// (row, column) offsets of a holder's eight neighbours, in the order they are examined.
constexpr std::array<std::array<int, 2>, 8> AdjacentTileOffsets{
    {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}}};

float Length(engine::Vector3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// A vector at or below the epsilon becomes zero, so two nodes on the same spot give no direction
// and no NaN.
engine::Vector3 Normalised(engine::Vector3 v) {
  const float length = Length(v);
  if (length > NormaliseEpsilon) return {v.x / length, v.y / length, v.z / length};
  return {};
}

// A quotient truncated toward zero and kept inside [0, count - 1].
int ClampedTruncate(float quotient, int count) {
  // The tests come before the cast because converting a float outside int's range is undefined.
  // With a count of 20, -0.3 gives 0, 7.9 gives 7 and 25 gives 19; NaN and both infinities give 0.
  if (!std::isfinite(quotient) || quotient < 0.0f) return 0;
  if (quotient >= static_cast<float>(count)) return count - 1;
  return static_cast<int>(quotient);
}

// Drops z: path lengths and distances are measured in the board's plane.
FixedVector2 ToFixed(engine::Vector3 v) { return {FixedPoint::FromFloat(v.x), FixedPoint::FromFloat(v.y)}; }

std::string PathOf(const engine::Component& component) {
  return component.Owner() != nullptr ? sim::authoring::HierarchyPath(*component.Owner()) : std::string("(no object)");
}

// The scene positions of a path's nodes; an error for a node entry without its object.
bool NodePositions(const EntityComponentPathInstance& path, std::vector<engine::Vector3>& out, BakeReport* report) {
  // Replaces what `out` held. On failure it keeps the nodes before the bad one, so the result is
  // of use only when true is returned. A null report makes the failure silent.
  out.clear();
  const auto& nodes = path.Prototype.PathNodes;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const AuthoredEntity* node = nodes[i].Get();
    if (node == nullptr || node->Owner() == nullptr) {
      if (report != nullptr) {
        report->Errors.push_back(PathOf(path) + ": node " + std::to_string(i) + " has no authored object");
      }
      return false;
    }
    out.push_back(sim::authoring::ScenePosition(*node->Owner()));
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- look-ups

std::optional<std::string> BoardGrid::Check(const sim::GridManager_Prototype& grid) {
  // Returns the problem as text, or nothing for a usable grid. The look-ups divide by TileSize and
  // the column count and clamp to count - 1, so the bakes call this before building on a
  // BoardGrid.
  if (grid.TileSize.Raw <= 0) return "the grid's TileSize must be above 0, not " + grid.TileSize.ToString();
  if (grid.RowCount == 0 || grid.ColumnCount == 0) {
    return "the grid needs rows and columns, not " + std::to_string(grid.RowCount) + " x " +
           std::to_string(grid.ColumnCount);
  }
  return std::nullopt;
}

// Gives a tile for any position: y above 0 is folded to its mirror below, and what lies off the
// board is clamped to its edge. With size 1 and offset (-8, 0), both (-5.5, 2.5) and (-5.5, -2.5)
// are row 2, column 2.
TileCoord BoardGrid::GetClosestTileCoord(float x, float y) const {
  const float size = grid_.TileSize.ToFloat();
  const float ox = grid_.Offset.X.ToFloat();
  const float oy = grid_.Offset.Y.ToFloat();
  const float folded = y <= 0.0f ? y : -y;
  return {ClampedTruncate((oy - folded) / size, grid_.RowCount), ClampedTruncate((x - ox) / size, grid_.ColumnCount)};
}

// Numbers tiles row by row, so with 16 columns row 2, column 3 is 35. The -1 for a place off the
// board is what callers test when they look at neighbours.
int BoardGrid::GetTileIndex(int row, int column) const {
  if (row < 0 || column < 0 || row >= grid_.RowCount || column >= grid_.ColumnCount) return -1;
  return column + row * grid_.ColumnCount;
}

// The coordinate is already clamped, so on a grid that passes Check the -1 never reaches the cast.
std::uint16_t BoardGrid::GetClosestTile(float x, float y) const {
  return static_cast<std::uint16_t>(GetTileIndex(GetClosestTileCoord(x, y)));
}

// The tile's centre in fixed point; Offset is the board's top left corner. With 16 columns, size 1
// and offset (-8, 0), index 35 is column 3 of row 2, centred at (-4.5, -2.5).
FixedVector2 BoardGrid::GetTilePosition(std::uint16_t index) const {
  // Avoids the division by zero below.
  if (grid_.ColumnCount == 0) return grid_.Offset;
  const FixedPoint half = grid_.TileSize / FixedPoint::FromInt(2);
  const FixedPoint column = FixedPoint::FromInt(index % grid_.ColumnCount);
  const FixedPoint row = FixedPoint::FromInt(index / grid_.ColumnCount);
  return {grid_.Offset.X + grid_.TileSize * column + half, grid_.Offset.Y - grid_.TileSize * row - half};
}

// The same centre as GetTilePosition, but computed in float and for any row and column, even off
// the board.
engine::Vector2 BoardGrid::GetTileCentre(int row, int column) const {
  const float size = grid_.TileSize.ToFloat();
  const float half = size / 2.0f;
  return {grid_.Offset.X.ToFloat() + half + size * static_cast<float>(column),
          grid_.Offset.Y.ToFloat() - half - size * static_cast<float>(row)};
}

// The strict counterpart of GetClosestTileCoord: no folding and no clamping, and a position off
// the board returns false with index 0.
bool BoardGrid::TryGetClosestTile(float x, float y, std::uint16_t& index) const {
  index = 0;
  if (grid_.TileSize.Raw == 0) return false;
  // Floors instead of truncating, so a point just outside the top edge gives -1 and is refused
  // rather than counted as row 0.
  const std::int64_t row = ((grid_.Offset.Y - FixedPoint::FromFloat(y)) / grid_.TileSize).FloorToInt();
  if (row < 0) return false;
  const std::int64_t column = ((FixedPoint::FromFloat(x) - grid_.Offset.X) / grid_.TileSize).FloorToInt();
  if (column < 0 || row >= grid_.RowCount || column >= grid_.ColumnCount) return false;
  index = static_cast<std::uint16_t>(column + grid_.ColumnCount * row);
  return true;
}

// An index out of range is simply not a path, and so is any tile of a grid whose TileTypes are
// still empty.
bool BoardGrid::IsTileInPath(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < grid_.TileTypes.size() &&
         static_cast<sim::TileType>(grid_.TileTypes[static_cast<std::size_t>(index)]) == sim::TileType::Path;
}

// Tests the position as given, without the mirroring in y, so a point off the board is never in a
// path.
bool BoardGrid::IsPositionInPath(float x, float y) const {
  std::uint16_t index = 0;
  return TryGetClosestTile(x, y, index) && IsTileInPath(index);
}

// Rounds x and y to multiples of half a tile counted from the scene's zero, not from Offset. With
// size 1, 1.3 becomes 1.5, while ties go to the even step: 0.25 becomes 0 and 0.75 becomes 1. z
// stays as it was.
engine::Vector3 BoardGrid::SnapToGrid(engine::Vector3 position) const {
  const FixedPoint step = grid_.TileSize / FixedPoint::FromInt(2);
  auto snap = [step](float value) {
    const std::int64_t steps = (FixedPoint::FromFloat(value) / step).RoundHalfToEvenToInt();
    return (step * FixedPoint::FromInt(steps)).ToFloat();
  };
  return {snap(position.x), snap(position.y), position.z};
}

// A tie between the axes counts as vertical, so (0.2, 0.2) is Up; (0, 0) comes out as Down.
AITileDirection BoardGrid::GetDirection(float dx, float dy) {
  if (std::fabs(dx) > std::fabs(dy)) return dx > 0.0f ? AITileDirection::Right : AITileDirection::Left;
  return dy > 0.0f ? AITileDirection::Up : AITileDirection::Down;
}

// Falls by 0.05 for each place before the last and never below 0.25, reached 16 places before it.
// Of 10 tiles, place 9 weighs 1.0 and place 5 weighs 0.8; place 0 weighs nothing.
float BoardGrid::GetDistanceToExitWeight(std::uint16_t place, std::uint16_t tileCount) {
  if (place == 0) return 0.0f;
  const float before = static_cast<float>(static_cast<int>(tileCount) - static_cast<int>(place));
  return std::max(0.25f, 1.05f - 0.05f * before);
}

// Follows a straight line out of the start tile and stops at that tile's border, with the tile
// across the border in endTile. A line that ends in its start tile returns false and keeps its
// full end position.
bool BoardGrid::RayMarch(engine::Vector3 start, engine::Vector3 direction, float distance, std::uint16_t startTile,
                         std::uint16_t& endTile, engine::Vector3& endPosition) const {
  endPosition = start + direction * distance;
  endTile = static_cast<std::uint16_t>(GetTileIndex(GetClosestTileCoord(endPosition.x, endPosition.y)));
  if (endTile == startTile) return false;

  // The start tile's rectangle is built around its centre in fixed point, and the line is clipped
  // against it.
  const FixedVector2 centre = GetTilePosition(startTile);
  const FixedPoint half = grid_.TileSize / FixedPoint::FromInt(2);
  FixedVector2 entry, exit;
  AITileDirection first = AITileDirection::None;
  AITileDirection side = AITileDirection::None;
  const bool clipped = sim::RecordMethods<sim::GridManager>::GetIntersectionWithRectangle(
      FixedPoint::FromFloat(start.x), FixedPoint::FromFloat(start.y), FixedPoint::FromFloat(endPosition.x),
      FixedPoint::FromFloat(endPosition.y), centre.X - half, centre.Y - half, centre.X + half, centre.Y + half, entry,
      exit, first, side);
  endPosition = {exit.X.ToFloat(), exit.Y.ToFloat(), 0.0f};
  std::uint16_t neighbour = 0;
  bool exists = false;
  switch (side) {
    case AITileDirection::Up: exists = sim::GridUtils::TryGetTileAbove(startTile, grid_.ColumnCount, neighbour); break;
    case AITileDirection::Down:
      exists = sim::GridUtils::TryGetTileBelow(startTile, grid_.ColumnCount, grid_.RowCount, neighbour);
      break;
    case AITileDirection::Left: exists = sim::GridUtils::TryGetTileToLeft(startTile, grid_.ColumnCount, neighbour); break;
    case AITileDirection::Right: exists = sim::GridUtils::TryGetTileToRight(startTile, grid_.ColumnCount, neighbour); break;
    default: return clipped;
  }
  // At the board's edge there is no tile across the border; endTile then still holds the tile
  // closest to the unclipped end.
  if (!exists) return false;
  endTile = neighbour;
  return clipped;
}

// ---------------------------------------------------------------- AI tile points

void AITileTable::AddPoint(sim::AITileManager_Prototype& prototype, std::uint16_t tile, AITileDirection direction) {
  // Directions are bit flags, so a tile crossed by several samples collects them in one entry:
  // Right and later Up leave both bits set.
  const auto flags = static_cast<std::int32_t>(direction);
  // A linear search over a list keeps the tiles in the order they were first met, which is the
  // order written out.
  auto it = std::find_if(entries_.begin(), entries_.end(), [tile](const auto& entry) { return entry.first == tile; });
  if (it != entries_.end()) {
    it->second |= flags;
  } else {
    entries_.emplace_back(tile, flags);
  }
  // Rebuilt from the table on each call, so the prototype matches it after every added point.
  prototype.TileData.clear();
  for (const auto& [key, value] : entries_) {
    sim::DictionaryEntry_UInt16_AITileDirection_Prototype entry;
    entry.Key = key;
    entry.Value = static_cast<AITileDirection>(value);
    prototype.TileData.push_back(entry);
  }
}

// ---------------------------------------------------------------- paths

namespace {
// Takes the nodes from the active children in sibling order, so the order in the hierarchy is the
// walking order. Returns false when a node cannot be placed.
bool BakePathInstanceChecked(EntityComponentPathInstance& path, BakeReport& report) {
  auto& adapter = path.Prototype;
  adapter.PathNodes.clear();
  if (const engine::SceneObject* owner = path.Owner()) {
    for (std::size_t i = 0; i < owner->ChildCount(); ++i) {
      engine::SceneObject* child = owner->Child(i);
      if (child->IsDestroyed() || !child->ActiveSelf()) continue;
      // A child without an AuthoredEntity still gets an entry, an empty one, which NodePositions
      // then reports instead of the node vanishing quietly.
      adapter.PathNodes.emplace_back(child->GetComponent<AuthoredEntity>());
    }
  }
  std::vector<engine::Vector3> positions;
  if (!NodePositions(path, positions, &report)) return false;
  const std::size_t count = positions.size();
  adapter.DistanceToExit.assign(count, FixedPoint::Zero());
  adapter.TotalDistance = FixedPoint::Zero();
  // Too few nodes is just a warning: the distances stay zero and the bake goes on.
  if (count < 2) {
    report.Warnings.push_back(PathOf(path) + ": " + std::to_string(count) + " node(s), so no segments to walk");
    return true;
  }
  // Runs from the exit backwards, since each distance builds on the next one; the decrement inside
  // the test keeps the unsigned index from wrapping. Nodes (0, 0), (3, 4), (3, 10) have segments
  // of 5 and 6, so the distances are 11, 6, 0 and the total is 11.
  for (std::size_t i = count - 1; i-- > 0;) {
    const FixedVector2 d = ToFixed(positions[i + 1]) - ToFixed(positions[i]);
    const FixedPoint length = lockstep::Sqrt(d.X * d.X + d.Y * d.Y);
    adapter.DistanceToExit[i] = adapter.DistanceToExit[i + 1] + length;
    adapter.TotalDistance += length;
  }
  return true;
}

// Lists the active children as paths and bakes those that have a path component.
bool BakePathManagerChecked(EntityComponentPathManager& manager, BakeReport& report) {
  auto& adapter = manager.Prototype;
  adapter.Paths.clear();
  bool ok = true;
  if (const engine::SceneObject* owner = manager.Owner()) {
    for (std::size_t i = 0; i < owner->ChildCount(); ++i) {
      engine::SceneObject* child = owner->Child(i);
      if (child->IsDestroyed() || !child->ActiveSelf()) continue;
      // The bake stands before `&& ok`, so one failed path does not keep the later ones from being
      // baked and reported.
      if (auto* path = child->GetComponent<EntityComponentPathInstance>()) ok = BakePathInstanceChecked(*path, report) && ok;
      // A child without a path component is listed too, and BakeGrid reports it.
      adapter.Paths.emplace_back(child->GetComponent<AuthoredEntity>());
    }
  }
  return ok;
}
}  // namespace

void BakePathInstance(EntityComponentPathInstance& path, BakeReport& report) { (void)BakePathInstanceChecked(path, report); }

void BakePathManager(EntityComponentPathManager& manager, BakeReport& report) { (void)BakePathManagerChecked(manager, report); }

// Estimates the way left from a position: straight to a node of the closest segment, then along
// the path. Gives nothing for a missing node, fewer than two nodes, or distances that do not match
// the node count.
std::optional<FixedPoint> GetDistanceToExit(const EntityComponentPathInstance& path, FixedVector2 position) {
  std::vector<engine::Vector3> positions;
  if (!NodePositions(path, positions, nullptr)) return std::nullopt;
  const auto& distances = path.Prototype.DistanceToExit;
  if (positions.size() < 2 || distances.size() != positions.size()) return std::nullopt;
  std::size_t best = 1;
  FixedPoint bestSquared = FixedPoint::MaxValue();
  for (std::size_t i = 1; i < positions.size(); ++i) {
    const FixedVector2 a = ToFixed(positions[i - 1]);
    const FixedVector2 b = ToFixed(positions[i]);
    const FixedVector2 closest = sim::MathUtils::ClosestPointOnLineSegment(position, FixedVector3{a.X, a.Y, FixedPoint::Zero()},
                                                                FixedVector3{b.X, b.Y, FixedPoint::Zero()});
    const FixedPoint squared = lockstep::DistanceSquared(position, closest);
    // With equally close segments the earlier one wins.
    if (squared < bestSquared) {
      bestSquared = squared;
      best = i;
    }
  }
  // Of the segment's two ends, takes the one nearer the exit. For nodes (0, 0), (10, 0), (10, 6)
  // with distances 16, 6, 0, the position (4, 3) is closest to the first segment, goes to (10, 0)
  // and gets 6 + sqrt(45), about 12.7.
  const std::size_t node = distances[best] < distances[best - 1] ? best : best - 1;
  const FixedVector2 d = ToFixed(positions[node]) - position;
  return distances[node] + lockstep::Sqrt(d.X * d.X + d.Y * d.Y);
}

// ---------------------------------------------------------------- grid

bool BakeGrid(const engine::EngineScene& scene, EntityComponentGridManager& gridComponent, AITileTable& tiles,
              BakeReport& report) {
  auto& grid = gridComponent.Prototype;
  // Nothing has been changed yet when a bad grid is refused.
  if (const auto problem = BoardGrid::Check(grid)) {
    report.Errors.push_back(PathOf(gridComponent) + ": " + *problem);
    return false;
  }
  const BoardGrid board(grid);
  const int rows = grid.RowCount;
  const int columns = grid.ColumnCount;
  const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  std::vector<engine::Vector2> centres;
  centres.reserve(count);
  grid.Tiles.clear();
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const engine::Vector2 centre = board.GetTileCentre(row, column);
      centres.push_back(centre);
      grid.Tiles.push_back({FixedPoint::FromFloat(centre.x), FixedPoint::FromFloat(centre.y)});
    }
  }
  // Types and masks are gathered in locals and stored at the end, so a failure on the way leaves
  // the grid's earlier ones in place.
  std::vector<sim::TileType> types(count, sim::TileType::Passable);
  std::vector<std::uint32_t> masks(count, 0);

  auto* manager = FindFirst<EntityComponentPathManager>(scene);
  if (manager == nullptr) {
    report.Errors.push_back("the scene has no EntityComponentPathManager for the grid bake");
    return false;
  }
  // Refreshes the manager's path list and the nodes, so the walk below sees the scene as it stands
  // now.
  if (!BakePathManagerChecked(*manager, report)) return false;
  auto* tileManager = FindFirst<EntityComponentAITileManager>(scene);
  if (tileManager == nullptr) {
    report.Errors.push_back("the scene has no EntityComponentAITileManager for the grid bake");
    return false;
  }
  tiles.Clear();

  const auto& paths = manager->Prototype.Paths;
  std::vector<engine::Vector3> nodes;
  for (std::size_t p = 0; p < paths.size(); ++p) {
    const AuthoredEntity* entry = paths[p].Get();
    if (entry == nullptr || entry->Owner() == nullptr) {
      report.Errors.push_back(PathOf(*manager) + ": path " + std::to_string(p) + " has no authored object");
      return false;
    }
    // A skipped path still uses up its number, so the bits of the others keep matching their place
    // in Paths.
    if (!entry->Owner()->ActiveInHierarchy()) continue;
    const auto* path = entry->Owner()->GetComponent<EntityComponentPathInstance>();
    if (path == nullptr) {
      report.Errors.push_back(sim::authoring::HierarchyPath(*entry->Owner()) + ": a path without EntityComponentPathInstance");
      return false;
    }
    if (!NodePositions(*path, nodes, &report)) return false;
    // Alternative and special spawner paths set their bit in the masks but do not turn tiles into
    // Path tiles or add AI points.
    const bool main = !path->Prototype.isAlternativePath && !path->Prototype.isSpecialSpawnerPath;
    // A mask has 32 bits, so path 32 shares the bit of path 0.
    const std::uint32_t bit = std::uint32_t{1} << (p % 32);
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
      const engine::Vector3 a = nodes[i];
      const engine::Vector3 b = nodes[i + 1];
      const engine::Vector3 d = Normalised(b - a);
      const engine::Vector3 start = a + d * MarchStart;
      // The number of samples, rounded down: a segment of 2 units leaves 1.99, so 19 samples reach
      // from 0.01 to 1.81. The stretch up to the next node is not sampled; the next segment begins
      // there.
      const float steps = std::trunc(Length(b - start) / MarchStep);
      // A float count can be huge for a far node; the march stops where the int range does.
      const long long stepCount = steps < 1.0f ? 0 : (steps >= 2147483647.0f ? 2147483647LL : static_cast<long long>(steps));
      for (long long k = 0; k < stepCount; ++k) {
        // Computed from k each time rather than added up, so rounding errors do not grow along a
        // long segment.
        const engine::Vector3 point = start + d * (static_cast<float>(k) * MarchStep);
        // The coordinate is clamped to the board, so the index is valid and may be used unsigned.
        // Nodes beyond the edge mark edge tiles.
        const TileCoord coord = board.GetClosestTileCoord(point.x, point.y);
        const auto tile = static_cast<std::size_t>(board.GetTileIndex(coord));
        if (main) types[tile] = sim::TileType::Path;
        masks[tile] |= bit;
        if (!main) continue;
        const float dx = point.x - centres[tile].x;
        const float dy = point.y - centres[tile].y;
        // Near the centre a sample says nothing about the side the path uses. One that is 0.3
        // right of it and 0.1 above has a squared distance of 0.1 and adds Right.
        if (dx * dx + dy * dy > CentreRadiusSquared) {
          tiles.AddPoint(tileManager->Prototype, static_cast<std::uint16_t>(tile), BoardGrid::GetDirection(dx, dy));
        }
      }
    }
  }
  grid.TileTypes.assign(types.begin(), types.end());
  grid.TilePaths.clear();
  // The mask is stored in a signed field; bit 31 becomes the sign and BakeHolders casts it back
  // before shifting.
  for (const std::uint32_t mask : masks) grid.TilePaths.emplace_back(static_cast<std::int32_t>(mask));
  return true;
}

// ---------------------------------------------------------------- holders

bool BakeHolders(const engine::EngineScene& scene, EntityComponentAIHolderManager& holderManager, BakeReport& report) {
  const auto holders = FindAll<EntityComponentTowerHolder>(scene);
  const auto paths = FindAll<EntityComponentPathInstance>(scene);
  const auto* gridComponent = FindFirst<EntityComponentGridManager>(scene);
  if (gridComponent == nullptr) {
    report.Errors.push_back("the scene has no EntityComponentGridManager for the holder bake");
    return false;
  }
  const auto& grid = gridComponent->Prototype;
  if (const auto problem = BoardGrid::Check(grid)) {
    report.Errors.push_back(PathOf(*gridComponent) + ": " + *problem);
    return false;
  }
  const std::size_t tileCount = static_cast<std::size_t>(grid.RowCount) * grid.ColumnCount;
  // Holder scores are read from these arrays by tile index, so their sizes must fit the grid
  // before any look-up.
  if (grid.TileTypes.size() != tileCount || grid.TilePaths.size() != tileCount) {
    report.Errors.push_back(PathOf(*gridComponent) + ": the grid is not baked (" + std::to_string(grid.TileTypes.size()) +
                            " tile types for " + std::to_string(tileCount) + " tiles); bake the grid first");
    return false;
  }
  const BoardGrid board(grid);
  const std::size_t n = paths.size();

  // A holder's scores before scaling. They are kept because the ratios need the largest value over
  // all holders, known only after the first pass.
  struct Raw {
    std::vector<FixedPoint> Weights;
    FixedPoint Coverage;
    FixedPoint Distance;
    std::vector<std::uint16_t> Adjacent;
    std::vector<sim::DictionaryEntry_UInt16_FP_Prototype> Entries;
  };
  std::vector<Raw> raws(holders.size());
  FixedPoint largestCoverage = FixedPoint::Zero();
  FixedPoint largestDistance = FixedPoint::Zero();
  std::vector<FixedPoint> largestWeight(n, FixedPoint::Zero());
  for (std::size_t h = 0; h < holders.size(); ++h) {
    EntityComponentTowerHolder& holder = *holders[h];
    // The same number is the holder's place in UtilityByHolder and CoverageByHolder.
    holder.Prototype.HolderIndex = static_cast<std::uint8_t>(h);
    Raw& raw = raws[h];
    raw.Weights.assign(n, FixedPoint::Zero());
    const engine::Vector3 position = sim::authoring::ScenePosition(*holder.Owner());
    const TileCoord coord = board.GetClosestTileCoord(position.x, position.y);
    for (const auto& [dr, dc] : AdjacentTileOffsets) {
      // At the board's edge some neighbours do not exist; the index of -1 drops them.
      const int index = board.GetTileIndex(coord.Row + dr, coord.Column + dc);
      if (index < 0 || !board.IsTileInPath(index)) continue;
      const auto tile = static_cast<std::uint16_t>(index);
      raw.Adjacent.push_back(tile);
      // Counts the path tiles around the holder, so it ends between 0 and 8.
      raw.Coverage += FixedPoint::OneValue();
      const auto mask = static_cast<std::uint32_t>(grid.TilePaths[tile].Value);
      std::int64_t crossing = 0;
      for (std::size_t q = 0; q < n; ++q) {
        if ((mask >> (q % 32)) & 1u) {
          ++crossing;
          raw.Weights[q] += FixedPoint::OneValue();
        }
      }
      auto entry = std::find_if(raw.Entries.begin(), raw.Entries.end(), [tile](const auto& e) { return e.Key == tile; });
      if (entry == raw.Entries.end()) {
        raw.Entries.push_back({tile, FixedPoint::Zero()});
        entry = raw.Entries.end() - 1;
      }
      // The square root damps tiles shared by many paths: four crossing paths count 2, not 4.
      entry->Value += lockstep::Sqrt(FixedPoint::FromInt(crossing));
    }
    const FixedVector2 at = ToFixed(position);
    for (const auto* path : paths) {
      // Keeps the longest way to an exit over the paths; those without a usable distance are left
      // out.
      if (const auto distance = GetDistanceToExit(*path, at); distance && *distance > raw.Distance) raw.Distance = *distance;
    }
    largestCoverage = lockstep::Max(largestCoverage, raw.Coverage);
    largestDistance = lockstep::Max(largestDistance, raw.Distance);
    for (std::size_t q = 0; q < n; ++q) largestWeight[q] = lockstep::Max(largestWeight[q], raw.Weights[q]);
  }

  // Scales to the best holder, so coverages of 2, 4 and 0 become 0.5, 1 and 0. When no holder
  // scores, all get 0 and nothing is divided by zero.
  auto ratio = [](FixedPoint value, FixedPoint largest) { return largest.Raw == 0 ? FixedPoint::Zero() : value / largest; };
  auto& prototype = holderManager.Prototype;
  prototype.UtilityByHolder.clear();
  prototype.CoverageByHolder.clear();
  for (Raw& raw : raws) {
    sim::AIHolderData_Prototype data;
    for (std::size_t q = 0; q < n; ++q) data.PathWeight.push_back(ratio(raw.Weights[q], largestWeight[q]));
    data.Coverage = ratio(raw.Coverage, largestCoverage);
    data.DistanceToExit = ratio(raw.Distance, largestDistance);
    data.AdjacentTiles = std::move(raw.Adjacent);
    prototype.UtilityByHolder.push_back(std::move(data));
    sim::AIHolderCoverageData_Prototype coverage;
    coverage.CoverageByGridTile = std::move(raw.Entries);
    prototype.CoverageByHolder.push_back(std::move(coverage));
  }
  return true;
}

// Returns how many nodes were moved; without a grid it moves none. The grid must have a TileSize
// above 0, since snapping divides by it.
int AdjustPositionsToGrid(const engine::EngineScene& scene, const EntityComponentGridManager* grid) {
  if (grid == nullptr) return 0;
  const BoardGrid board(grid->Prototype);
  int moved = 0;
  // Inactive nodes are snapped as well, so they are in place if they are switched on later.
  for (const EntityComponentPathNode* node : FindAll<EntityComponentPathNode>(scene, /*includeInactive=*/true)) {
    if (node->dontSnapToGrid) continue;
    engine::SceneObject& object = *node->Owner();
    // Under plain translations the scene position is the sum of the local positions, and the move
    // is exact; the world position carries the root's screen anchoring, which would round it.
    engine::Vector3 above;
    bool plain = true;
    for (const engine::SceneObject* parent = object.Parent(); parent != nullptr; parent = parent->Parent()) {
      // One rotated or scaled ancestor is enough to make the plain sum wrong, so the flag never
      // returns to true.
      plain = plain && parent->localRotation == engine::Quaternion{} && parent->localScale == engine::Vector3{1, 1, 1};
      above = above + parent->localPosition;
    }
    const engine::Vector3 at = plain ? above + object.localPosition : sim::authoring::ScenePosition(object);
    const engine::Vector3 snapped = board.SnapToGrid(at);
    if (snapped == at) continue;
    if (plain) {
      // Removes the ancestors' share again: with parents adding up to x = 2 and a local x of 0.3,
      // the node at 2.3 snaps to 2.5 and its local x becomes 0.5.
      object.localPosition = snapped - above;
    } else {
      // The snap is applied as a shift of the world position, because the local position cannot be
      // had by subtraction here.
      object.SetPosition(object.Position() + (snapped - at));
    }
    ++moved;
  }
  return moved;
}

// A scene without a holder manager is complete after the grid bake, so that case is a success.
bool BakeStage(const engine::EngineScene& scene, BakeReport& report) {
  auto* grid = FindFirst<EntityComponentGridManager>(scene);
  if (grid == nullptr) {
    report.Errors.push_back("the scene has no EntityComponentGridManager");
    return false;
  }
  AITileTable tiles;
  if (!BakeGrid(scene, *grid, tiles, report)) return false;
  auto* holders = FindFirst<EntityComponentAIHolderManager>(scene);
  return holders == nullptr || BakeHolders(scene, *holders, report);
}

}  // namespace stage
