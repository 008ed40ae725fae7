#pragma once

// The stage's ground under the paths, painted from the baked board: a tile map whose cells sit on
// the board's tile corners and take one of sixteen corner sprites. Scene content only; no match
// reads it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineScene.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "tools/stage/bake/GridBake.h"

namespace stage {

// The four corners of a cell, top-left, top-right, bottom-left, bottom-right: A a path tile, B any
// other (or none). The value is the code read in base 2 with A = 0 and the first letter highest.
enum class TileSpriteType : int {
  AAAA, AAAB, AABA, AABB, ABAA, ABAB, ABBA, ABBB, BAAA, BAAB, BABA, BABB, BBAA, BBAB, BBBA, BBBB
};
[[nodiscard]] const char* TileSpriteName(int type);
// The code of the cell mirrored in y: top and bottom letters swap (abcd becomes cdab). Values
// outside 1 to 14 come back unchanged.
[[nodiscard]] int Flip(int type);

// A tile pack: the sprite (and the colour standing in for its art) of every TileSpriteType, by
// value; entry 15 (all grass) is the clearing fill.
struct TilesPack {
  struct Tile {
    std::string sprite;
    engine::Color color{1, 1, 1, 1};
  };
  std::vector<Tile> tiles;
};
// Reads {"tiles": [{"sprite": NAME, "color": [r, g, b, a]}, ...]}; refuses a pack under 16 tiles.
[[nodiscard]] std::optional<TilesPack> ReadTilesPack(const std::filesystem::path& file, std::string& error);

// The painted tile map: cells by (column, row) index, each naming its pack entry's sprite. Cell
// (i, j) is centred at origin + (i, j) * cellSize, so cells laid on tile corners are centred on
// them and a corner computed in float never falls on a cell's edge.
class TileMap final : public engine::Component {
 public:
  static constexpr const char* TypeName = "TileMap";
  engine::Vector2 origin;
  float cellSize = 1;
  std::map<std::pair<int, int>, std::string> cells;

  [[nodiscard]] std::pair<int, int> CellAt(float x, float y) const;
  void SetCell(std::pair<int, int> cell, std::string sprite) { cells[cell] = std::move(sprite); }
  [[nodiscard]] const std::string* CellSprite(std::pair<int, int> cell) const;
  [[nodiscard]] engine::Vector2 CellCentre(std::pair<int, int> cell) const;
};

// The tile-map painter of a stage scene. Constants of a corner: PATH 1, GRASS 0, NONE -1.
class BackgroundGeneratorTilemap final : public engine::Component {
 public:
  static constexpr const char* TypeName = "BackgroundGeneratorTilemap";
  static constexpr int Path = 1;
  static constexpr int Grass = 0;
  static constexpr int None = -1;
  std::vector<int> gridSize{16, 20};
  int endPathTiles = 6;
  // The tile pack document, relative to the scene documents' folder (content/scenes/).
  std::string tilesPack;
  engine::Ref<TileMap> tilemap;
  bool customTilemap = false;
};

// Registers the painter and the tile map with a registry, for scene documents.
void RegisterBackground(engine::ComponentRegistry& registry);

// Regenerates a scene's background with its tile-map painter: the tile map cleared to grass, the
// paths baked and their nodes snapped to the grid, then a fresh grid bake painted: every path
// tile's four corner cells by the tiles around them, and each main path extended past its last
// node; each cell with its mirror in y. Stops with an error (after clearing) without a painter,
// its tile map, a path manager or a grid.
bool RegenerateBackground(const engine::EngineScene& scene, const TilesPack& pack, BakeReport& report);

}  // namespace stage
