#pragma once

// The board bakes of a stage scene: the grid (tile centres, types, path masks and the bot's tile
// directions), the paths (node lists and distances to the exit) and the bot's holder data. Scene
// positions are single-precision floats, each operation rounded to float (this library builds
// with -ffp-contract=off and without fast-math); a float becomes fixed point only through
// FixedPoint::FromFloat. Everything stored in a prototype is fixed point.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/EngineScene.h"
#include "platform/engine/Math.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/match/GeneratedPrototypes.h"
#include "simulation/authoring/engine/GeneratedEntityComponents.h"

namespace stage {

using sim::authoring::EntityComponentAIHolderManager;
using sim::authoring::EntityComponentAITileManager;
using sim::authoring::EntityComponentGridManager;
using sim::authoring::EntityComponentPathInstance;
using sim::authoring::EntityComponentPathManager;
using sim::authoring::EntityComponentPathNode;
using sim::authoring::EntityComponentTowerHolder;

// What a bake command found. A command with errors stopped; warnings leave its outputs usable.
struct BakeReport {
  std::vector<std::string> Errors;
  std::vector<std::string> Warnings;
  [[nodiscard]] bool Ok() const { return Errors.empty(); }
};

struct TileCoord {
  int Row = 0;
  int Column = 0;
  friend bool operator==(TileCoord, TileCoord) = default;
};

// Look-ups on a grid prototype's authored inputs (TileSize, Offset, RowCount, ColumnCount) and
// baked type array. Row 0 is the top row; rows advance toward negative y. Positions in positive y
// fold onto player 0's half. A grid that fails Check gives no meaningful answers.
class BoardGrid {
 public:
  explicit BoardGrid(const sim::GridManager_Prototype& grid) : grid_(grid) {}

  // Why the grid cannot be baked: a tile size of 0 or less, no rows or no columns.
  [[nodiscard]] static std::optional<std::string> Check(const sim::GridManager_Prototype& grid);

  // (row, column) of the folded position, always inside the grid; a non-finite quotient gives 0.
  [[nodiscard]] TileCoord GetClosestTileCoord(float x, float y) const;
  // column + row * ColumnCount, or -1 outside the grid.
  [[nodiscard]] int GetTileIndex(int row, int column) const;
  [[nodiscard]] int GetTileIndex(TileCoord coord) const { return GetTileIndex(coord.Row, coord.Column); }
  [[nodiscard]] std::uint16_t GetClosestTile(float x, float y) const;
  // The centre in fixed point.
  [[nodiscard]] lockstep::FixedVector2 GetTilePosition(std::uint16_t index) const;
  // The centre computed in float, as the grid bake stores it.
  [[nodiscard]] engine::Vector2 GetTileCentre(int row, int column) const;
  // In fixed point and without folding: false (index 0) for a position outside the grid.
  [[nodiscard]] bool TryGetClosestTile(float x, float y, std::uint16_t& index) const;
  [[nodiscard]] bool IsTileInPath(int index) const;
  [[nodiscard]] bool IsPositionInPath(float x, float y) const;
  // x and y to the nearest multiple of half a tile (halves to even); z kept.
  [[nodiscard]] engine::Vector3 SnapToGrid(engine::Vector3 position) const;
  // Right or Left when |dx| > |dy|, else Up or Down; a zero offset gives Down.
  [[nodiscard]] static sim::AITileDirection GetDirection(float dx, float dy);
  // 0 for place 0, else max(0.25, 1.05 - 0.05 * (count - place)).
  [[nodiscard]] static float GetDistanceToExitWeight(std::uint16_t place, std::uint16_t tileCount);
  // Moves from start along the direction; when the far end lies on another tile, clips the move at
  // the start tile's edge and names the neighbour across it. True when that neighbour exists and
  // the clip succeeded.
  bool RayMarch(engine::Vector3 start, engine::Vector3 direction, float distance, std::uint16_t startTile,
                std::uint16_t& endTile, engine::Vector3& endPosition) const;

 private:
  const sim::GridManager_Prototype& grid_;
};

// The AI tile manager's working table: tile index to direction flags in order of first insertion.
// Clearing empties the table only; each added point rewrites the prototype's TileData from it.
class AITileTable {
 public:
  void Clear() { entries_.clear(); }
  void AddPoint(sim::AITileManager_Prototype& prototype, std::uint16_t tile, sim::AITileDirection direction);
  [[nodiscard]] std::size_t Size() const { return entries_.size(); }

 private:
  std::vector<std::pair<std::uint16_t, std::int32_t>> entries_;
};

// Every component of kind T on objects active in the scene, depth first in document order.
template <typename T>
[[nodiscard]] std::vector<T*> FindAll(const engine::EngineScene& scene, bool includeInactive = false) {
  std::vector<T*> out;
  for (std::size_t i = 0; i < scene.RootCount(); ++i) scene.Root(i)->GetComponentsInChildren(out, includeInactive);
  return out;
}
template <typename T>
[[nodiscard]] T* FindFirst(const engine::EngineScene& scene) {
  const auto all = FindAll<T>(scene);
  return all.empty() ? nullptr : all.front();
}

// A path's nodes (its active children, in order) and their distances to the exit. A path of fewer
// than two nodes has no segments: it bakes, with a warning.
void BakePathInstance(EntityComponentPathInstance& path, BakeReport& report);
// Every active child's path bake; the children become the manager's Paths, whose position is the
// path's bit in the tile masks.
void BakePathManager(EntityComponentPathManager& manager, BakeReport& report);
// The distance to the exit from a position: over the path's segments the closest one, then its
// node nearer the exit. Nothing for a path of fewer than two nodes or an unbaked one.
[[nodiscard]] std::optional<lockstep::FixedPoint> GetDistanceToExit(const EntityComponentPathInstance& path,
                                                                     lockstep::FixedVector2 position);

// The grid bake: tile centres, then the path manager's bake, then each path's march over the board
// setting tile types, masks and the bot's tile directions. Stops with an error for an unusable
// grid, a missing path manager or AI tile manager, or a path entry or node without its object.
bool BakeGrid(const engine::EngineScene& scene, EntityComponentGridManager& grid, AITileTable& tiles, BakeReport& report);
// The holder bake: each holder's index, adjacent path tiles, path weights, coverage and distance to
// the exit, normalised over all holders. Reads the grid bake's outputs.
bool BakeHolders(const engine::EngineScene& scene, EntityComponentAIHolderManager& holders, BakeReport& report);

// Moves every path node of the scene, inactive ones too, unless it asks not to be, to the grid's
// snapped position; nothing without a grid. Returns the number of nodes that moved.
int AdjustPositionsToGrid(const engine::EngineScene& scene, const EntityComponentGridManager* grid);

// A whole stage: the grid bake, then the holder bake when the scene has a holder manager.
bool BakeStage(const engine::EngineScene& scene, BakeReport& report);

}  // namespace stage
