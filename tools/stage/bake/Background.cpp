/*
 * Paints the ground sprites of a stage from its baked paths. RegenerateBackground drives the work:
 * it clears the tile map, bakes the paths, snaps their nodes, then has DrawTilemap bake the grid
 * and choose a corner sprite for the cells around path tiles. A four-bit corner code links the
 * parts, being at once the TileSpriteType value, the index into the tile pack and the input of
 * Flip. ReadTilesPack supplies the pack, and RegisterBackground lets scene documents load and save
 * the two components involved.
 */
#include "tools/stage/bake/Background.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "simulation/authoring/engine/SceneExport.h"

namespace stage {

namespace {

// Must keep the order of TileSpriteType: the index in base 2 spells the name, so 9 = 1001 is BAAB.
constexpr std::array<const char*, 16> SpriteNames{"AAAA", "AAAB", "AABA", "AABB", "ABAA", "ABAB", "ABBA", "ABBB",
                                                  "BAAA", "BAAB", "BABA", "BABB", "BBAA", "BBAB", "BBBA", "BBBB"};
constexpr int Clearing = 15;
constexpr float NormaliseEpsilon = 0.00001f;

// Gives the zero vector for a length at or below the epsilon, so a degenerate direction makes no
// step instead of dividing by almost zero.
engine::Vector3 Normalised(engine::Vector3 v) {
  const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (length > NormaliseEpsilon) return {v.x / length, v.y / length, v.z / length};
  return {};
}

// Which codes each corner of a path tile paints; the others are left to a neighbour sharing it.
struct Corner {
  // y points up while rows count downwards, so an upper corner has dy = +1 but a row offset of -1.
  float dx, dy;          // from the tile centre, in half tiles
  int row, column;       // the tile-map cell's top-left tile, relative to the path tile
  // Unused places hold -1, which no code from 0 to 15 equals.
  std::array<int, 6> codes;
};
// Together the lists hold every code from 0 to 14, so each cell touching a path tile is painted.
// Code 3 stands in two of them, where both path tiles write the same sprite. Dropping a code would
// leave its cells as clearing grass.
constexpr std::array<Corner, 4> Corners{{
    {-1, +1, -1, -1, {0, 2, 4, 8, 10, 14}},  // upper left: the path tile is the cell's bottom-right
    {-1, -1, 0, -1, {1, 3, 9, 11, -1, -1}},  // lower left: top-right
    {+1, +1, -1, 0, {5, 12, 13, -1, -1, -1}},  // upper right: bottom-left
    {+1, -1, 0, 0, {3, 6, 7, -1, -1, -1}},   // lower right: top-left
}};

// Writes a cell and its mirror together, which keeps the two halves of the map consistent; it
// holds references, so the map and the pack must outlive it.
class TilePainter {
 public:
  TilePainter(TileMap& map, const TilesPack& pack) : map_(map), pack_(pack) {}
  // The cell at the position gets entry t, the cell at its mirror in y entry Flip(t).
  void SetTile(float x, float y, int t) {
    // `t` indexes the pack unchecked and must be 0 to 15. If both positions fall in one cell, at
    // the mirror line, the second write stands.
    map_.SetCell(map_.CellAt(x, y), pack_.tiles[static_cast<std::size_t>(t)].sprite);
    map_.SetCell(map_.CellAt(x, -y), pack_.tiles[static_cast<std::size_t>(Flip(t))].sprite);
  }

 private:
  TileMap& map_;
  const TilesPack& pack_;
};

// The painter's explicit reference wins; without it a TileMap on the painter's own object is
// taken, and null means neither exists.
TileMap* TileMapOf(BackgroundGeneratorTilemap& painter) {
  if (TileMap* map = painter.tilemap.Get()) return map;
  return painter.Owner() != nullptr ? painter.Owner()->GetComponent<TileMap>() : nullptr;
}

// Dropping all cells first also removes those outside gridSize. The fill is centred on cell 0: a
// width of 16 covers -8 to 7, a width of 5 covers -2 to 2.
void ClearTilemap(BackgroundGeneratorTilemap& painter, TileMap& map, const TilesPack& pack) {
  // A custom tile map is authored by hand, so neither the clearing nor the drawing may touch it.
  if (painter.customTilemap) return;
  map.cells.clear();
  const int width = painter.gridSize.size() > 0 ? painter.gridSize[0] : 0;
  const int height = painter.gridSize.size() > 1 ? painter.gridSize[1] : 0;
  // floor(n / 2) of a non-negative n; a negative extent fills nothing.
  for (int x = -(width / 2); x <= width - 1 - width / 2; ++x) {
    for (int y = -(height / 2); y <= height - 1 - height / 2; ++y) map.SetCell({x, y}, pack.tiles[Clearing].sprite);
  }
}

bool DrawTilemap(const engine::EngineScene& scene, BackgroundGeneratorTilemap& painter, TileMap& map,
                 const TilesPack& pack, BakeReport& report) {
  // Leaving a custom map alone counts as success.
  if (painter.customTilemap) return true;
  auto* gridComponent = FindFirst<EntityComponentGridManager>(scene);
  if (gridComponent == nullptr) {
    report.Errors.push_back("the scene has no EntityComponentGridManager to paint from");
    return false;
  }
  AITileTable tiles;
  // The table is just a working object for the bake and is dropped on return; the tile types it
  // leaves in the grid are what the painting reads.
  if (!BakeGrid(scene, *gridComponent, tiles, report)) return false;
  const auto& grid = gridComponent->Prototype;
  const BoardGrid board(grid);
  const float half = grid.TileSize.ToFloat() / 2.0f;
  auto value = [&](int row, int column) {
    const int index = board.GetTileIndex(row, column);
    if (index < 0) return BackgroundGeneratorTilemap::None;
    return board.IsTileInPath(index) ? BackgroundGeneratorTilemap::Path : BackgroundGeneratorTilemap::Grass;
  };
  // Off the board and grass both read as 1, so a path at the board's edge gets the same border as
  // one beside grass.
  auto letter = [&](int row, int column) { return value(row, column) == BackgroundGeneratorTilemap::Path ? 0 : 1; };
  TilePainter paint(map, pack);
  for (int row = 0; row < grid.RowCount; ++row) {
    for (int column = 0; column < grid.ColumnCount; ++column) {
      // Starting from path tiles is enough: a cell with no path corner is code 15, which the
      // clearing has already set.
      if (value(row, column) != BackgroundGeneratorTilemap::Path) continue;
      const engine::Vector2 centre = board.GetTileCentre(row, column);
      for (const Corner& corner : Corners) {
        const int top = row + corner.row;
        const int left = column + corner.column;
        // The four letters go top-left to bottom-right, highest bit first. A lone path tile at row
        // 0, column 0 has only grass or nothing around its upper left corner, giving 1110 = 14,
        // BBBA; the mirrored cell gets 11, BABB.
        const int code = letter(top, left) << 3 | letter(top, left + 1) << 2 | letter(top + 1, left) << 1 | letter(top + 1, left + 1);
        // The corner is shared by up to four path tiles, and the lists settle which of them paints
        // it.
        if (std::find(corner.codes.begin(), corner.codes.end(), code) == corner.codes.end()) continue;
        paint.SetTile(centre.x + corner.dx * half, centre.y + corner.dy * half, code);
      }
    }
  }

  // Each main path runs on past its last node, along its last segment's longer axis.
  const auto* manager = FindFirst<EntityComponentPathManager>(scene);
  // The manager needs no null test, as BakeGrid above fails in a scene without one.
  for (const auto& entry : manager->Prototype.Paths) {
    const auto* authored = entry.Get();
    if (authored == nullptr || authored->Owner() == nullptr || !authored->Owner()->ActiveInHierarchy()) continue;
    const auto* path = authored->Owner()->GetComponent<EntityComponentPathInstance>();
    if (path == nullptr || path->Prototype.isAlternativePath) continue;
    const auto& nodes = path->Prototype.PathNodes;
    // The direction comes from the last two nodes, so both must exist.
    if (nodes.size() < 2 || !nodes.back() || !nodes[nodes.size() - 2]) continue;
    engine::Vector3 p = sim::authoring::ScenePosition(*nodes.back()->Owner());
    const engine::Vector3 d = p - sim::authoring::ScenePosition(*nodes[nodes.size() - 2]->Owner());
    // Works in steps of half a tile and paints the two edges of the path. From a last node at (8,
    // 2) heading right with half = 0.5, the first step writes BBAA at (8.5, 2.5) and AABB at (8.5,
    // 1.5). A segment with equal x and y extents has no longer axis and gets no extension.
    if (std::fabs(d.x) > std::fabs(d.y)) {
      const engine::Vector3 step = Normalised({d.x, 0, d.z});
      for (int i = 0; i < painter.endPathTiles; ++i) {
        p = p + step * half;
        paint.SetTile(p.x, p.y + half, static_cast<int>(TileSpriteType::BBAA));
        paint.SetTile(p.x, p.y - half, static_cast<int>(TileSpriteType::AABB));
      }
    } else if (std::fabs(d.x) < std::fabs(d.y)) {
      const engine::Vector3 step = Normalised({0, d.y, d.z});
      for (int i = 0; i < painter.endPathTiles; ++i) {
        p = p + step * half;
        // Going vertically, the right edge has path on its left (ABAB) and the left edge has it on
        // its right (BABA).
        paint.SetTile(p.x + half, p.y, static_cast<int>(TileSpriteType::ABAB));
        paint.SetTile(p.x - half, p.y, static_cast<int>(TileSpriteType::BABA));
      }
    }
  }
  return true;
}

}  // namespace

// Gives an empty string for a value outside 0 to 15.
const char* TileSpriteName(int type) {
  return type >= 0 && type < 16 ? SpriteNames[static_cast<std::size_t>(type)] : "";
}

int Flip(int type) {
  if (type < 1 || type > 14) return type;
  // abcd -> cdab: the top pair and the bottom pair swap.
  return (type & 0b0011) << 2 | (type & 0b1100) >> 2;
}

// The array's order is the meaning: entry i is the sprite for corner code i. A missing colour
// stays white, and entries past the sixteenth are kept.
std::optional<TilesPack> ReadTilesPack(const std::filesystem::path& file, std::string& error) {
  nlohmann::json document;
  try {
    document = engine::ReadJsonFile(file);
  } catch (const std::exception& problem) {
    error = file.string() + ": " + problem.what();
    return std::nullopt;
  }
  if (!document.is_object() || !document.contains("tiles") || !document["tiles"].is_array()) {
    error = file.string() + ": expected {\"tiles\": [...]}";
    return std::nullopt;
  }
  TilesPack pack;
  for (const auto& tile : document["tiles"]) {
    TilesPack::Tile entry;
    entry.sprite = tile.value("sprite", "");
    if (tile.contains("color")) engine::detail::ReadValue(tile["color"], entry.color);
    pack.tiles.push_back(std::move(entry));
  }
  if (pack.tiles.size() < 16) {
    error = file.string() + ": a tile pack needs 16 tiles, one per corner code, not " + std::to_string(pack.tiles.size());
    return std::nullopt;
  }
  return pack;
}

// Adding 0.5 before the floor picks the cell with the nearest centre, also below zero: with origin
// 0 and cell size 1, x = 2.4 gives 2 and x = -0.6 gives -1, where a plain cast would give 0.
std::pair<int, int> TileMap::CellAt(float x, float y) const {
  return {static_cast<int>(std::floor((x - origin.x) / cellSize + 0.5f)),
          static_cast<int>(std::floor((y - origin.y) / cellSize + 0.5f))};
}

// Null for an unpainted cell; otherwise the pointer leads into the map and dies when the cells are
// cleared.
const std::string* TileMap::CellSprite(std::pair<int, int> cell) const {
  const auto it = cells.find(cell);
  return it == cells.end() ? nullptr : &it->second;
}

// The inverse of CellAt for a cell's centre.
engine::Vector2 TileMap::CellCentre(std::pair<int, int> cell) const {
  return {origin.x + static_cast<float>(cell.first) * cellSize, origin.y + static_cast<float>(cell.second) * cellSize};
}

// Cells need their own reader and writer because a pair-keyed map is stored as a list of triples.
void RegisterBackground(engine::ComponentRegistry& registry) {
  registry.Register<TileMap>(TileMap::TypeName)
      .Field("origin", &TileMap::origin)
      .Field("cellSize", &TileMap::cellSize)
      .Custom(
          "cells", &TileMap::cells,
          [](TileMap& map, const nlohmann::json& json, engine::ReferenceResolver&, const std::string& where) {
            if (!json.is_array()) throw engine::DocumentError(where + ".cells: expected [[x, y, sprite], ...]");
            // Without this, cells the component held before would survive beside those read; a
            // cell listed twice keeps its last sprite.
            map.cells.clear();
            for (const auto& cell : json) {
              if (!cell.is_array() || cell.size() != 3 || !cell[0].is_number_integer() || !cell[1].is_number_integer() ||
                  !cell[2].is_string()) {
                throw engine::DocumentError(where + ".cells: a cell is [x, y, sprite]");
              }
              map.cells[{cell[0].get<int>(), cell[1].get<int>()}] = cell[2].get<std::string>();
            }
          },
          [](const TileMap& map, const engine::DocumentWriter&, const std::string&) {
            // The map iterates by column, then row, so equal maps are written in the same order.
            auto out = nlohmann::json::array();
            for (const auto& [cell, sprite] : map.cells) out.push_back({cell.first, cell.second, sprite});
            return out;
          });
  registry.Register<BackgroundGeneratorTilemap>(BackgroundGeneratorTilemap::TypeName)
      .Field("gridSize", &BackgroundGeneratorTilemap::gridSize)
      .Field("endPathTiles", &BackgroundGeneratorTilemap::endPathTiles)
      .Field("tilesPack", &BackgroundGeneratorTilemap::tilesPack)
      .Field("tilemap", &BackgroundGeneratorTilemap::tilemap)
      .Field("customTilemap", &BackgroundGeneratorTilemap::customTilemap);
}

// The steps build on each other: path lists must be filled before nodes are snapped, and nodes
// snapped before the grid is baked from their positions.
bool RegenerateBackground(const engine::EngineScene& scene, const TilesPack& pack, BakeReport& report) {
  auto* painter = FindFirst<BackgroundGeneratorTilemap>(scene);
  if (painter == nullptr) {
    report.Errors.push_back("the scene has no BackgroundGeneratorTilemap");
    return false;
  }
  // Checked here as well as in ReadTilesPack, since a caller can fill a pack itself and painting
  // indexes up to 15 unchecked.
  if (pack.tiles.size() < 16) {
    report.Errors.push_back("the tile pack has " + std::to_string(pack.tiles.size()) + " tiles; it needs 16");
    return false;
  }
  TileMap* map = TileMapOf(*painter);
  if (map == nullptr) {
    report.Errors.push_back(sim::authoring::HierarchyPath(*painter->Owner()) + ": no tile map to paint");
    return false;
  }
  auto* manager = FindFirst<EntityComponentPathManager>(scene);
  auto* grid = FindFirst<EntityComponentGridManager>(scene);
  ClearTilemap(*painter, *map, pack);
  if (manager == nullptr) {
    report.Errors.push_back("PathManager not found");
    return false;
  }
  BakePathManager(*manager, report);
  // The path bake returns nothing, so its failure shows only in the report; a report that comes in
  // with errors stops the work here too.
  if (!report.Ok()) return false;
  // Snapping divides by half the tile size, so a grid that fails the check is left to DrawTilemap,
  // whose bake reports the problem.
  if (grid != nullptr && !BoardGrid::Check(grid->Prototype)) AdjustPositionsToGrid(scene, grid);
  return DrawTilemap(scene, *painter, *map, pack, report);
}

}  // namespace stage
