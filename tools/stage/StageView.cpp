/*
 * Turns a stage scene or a played match into flat lists of rectangles and draws such a list as a
 * picture. BoardView, BackgroundView and OccupancyView produce the lists in scene units, and
 * return no list plus a text in `error` when they fail. WriteView consumes a list without knowing
 * its source, scaling it to pixels and rendering one frame of a throwaway engine. Within a
 * ViewRect an alpha of 0 means that part is not drawn, which is how the producers choose between
 * fill and outline.
 */
#include "tools/stage/StageView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Presenter.h"
#include "platform/engine/Time.h"
#include "platform/engine/ui/Elements.h"
#include "simulation/match/GeneratedRecords.h"
#include "tools/battle/MatchRunner.h"

namespace stage {

namespace {

constexpr float PixelsPerUnit = 48;
// In scene units, so at 48 pixels per unit the picture keeps a 24 pixel border on every side.
constexpr float Margin = 0.5f;
constexpr float OutlinePixels = 2;

// Adds one solid rectangle to the canvas; x and y are its centre in pixels, measured from the
// corner both anchors sit on.
void AddImage(engine::SceneObject& canvas, float x, float y, float width, float height, engine::Color color) {
  engine::SceneObject* object = canvas.CreateChild("Rect");
  object->rect.anchorMin = {0, 0};
  object->rect.anchorMax = {0, 0};
  object->rect.sizeDelta = {width, height};
  object->localPosition = {x, y, 0};
  object->AddComponent<engine::Image>()->color = color;
}

}  // namespace

// Reads the stored TileTypes rather than baking, so the picture shows the last bake even if the
// paths have moved since.
std::optional<std::vector<ViewRect>> BoardView(const engine::EngineScene& scene, std::string& error) {
  const auto* grid = FindFirst<EntityComponentGridManager>(scene);
  if (grid == nullptr) {
    error = "the scene has no EntityComponentGridManager";
    return std::nullopt;
  }
  const auto& prototype = grid->Prototype;
  // Comes before the count: a grid without rows would give a count of 0, which an empty TileTypes
  // would match.
  if (const auto problem = BoardGrid::Check(prototype)) {
    error = *problem;
    return std::nullopt;
  }
  const std::size_t count = static_cast<std::size_t>(prototype.RowCount) * prototype.ColumnCount;
  if (prototype.TileTypes.size() != count) {
    error = "the grid is not baked: run stage bake first";
    return std::nullopt;
  }
  const BoardGrid board(prototype);
  const float size = prototype.TileSize.ToFloat();
  std::vector<ViewRect> rects;
  for (int row = 0; row < prototype.RowCount; ++row) {
    for (int column = 0; column < prototype.ColumnCount; ++column) {
      const engine::Vector2 centre = board.GetTileCentre(row, column);
      const bool path = board.IsTileInPath(board.GetTileIndex(row, column));
      const engine::Color colour = path ? engine::Color{1, 0.92156863f, 0.015686275f, 1} : engine::Color{0, 1, 0, 1};
      // The fill is the outline's colour at half alpha, so the tile borders stay visible against
      // it.
      rects.push_back({centre.x, centre.y, size, size, {colour.r, colour.g, colour.b, 0.5f}, colour});
    }
  }
  return rects;
}

// An empty tile map is no error here: the list comes back empty and WriteView refuses it.
std::optional<std::vector<ViewRect>> BackgroundView(const engine::EngineScene& scene, const TilesPack& pack,
                                                    std::string& error) {
  const auto* map = FindFirst<TileMap>(scene);
  if (map == nullptr) {
    error = "the scene has no TileMap";
    return std::nullopt;
  }
  std::vector<ViewRect> rects;
  for (const auto& [cell, sprite] : map->cells) {
    engine::Color colour{1, 0, 1, 1};  // a sprite the pack lacks shows as magenta
    for (const auto& tile : pack.tiles) {
      // The search runs on after a match, so of several pack entries naming the same sprite the
      // last one gives the colour.
      if (tile.sprite == sprite) colour = tile.color;
    }
    const engine::Vector2 centre = map->CellCentre(cell);
    rects.push_back({centre.x, centre.y, map->cellSize, map->cellSize, colour, {0, 0, 0, 0}});
  }
  return rects;
}

// Plays a local match up to the tick and copies what it needs inside the frame hook, while the
// frame is at hand.
std::optional<std::vector<ViewRect>> OccupancyView(const lockstep::AssetDatabase& assets, const std::string& stage,
                                                   std::int32_t tick, std::string& error) {
  battle::StageSetup setup;
  error = battle::ResolveStage(assets, stage, 1, setup);
  if (!error.empty()) return std::nullopt;
  std::optional<std::vector<ViewRect>> rects;
  battle::LocalOptions options;
  options.Hook = [&](const std::string&, sim::Frame& frame, bool verified) {
    // Unverified frames and other ticks are passed over, so the picture comes from the verified
    // state of exactly this tick.
    if (!verified || frame.Number() != tick) return;
    const auto* grid = frame.Entities().TryGetSingleton<sim::GridManager>();
    const auto* standing = frame.Entities().TryGetSingleton<sim::StandingUnitGridManager>();
    // This and the later early returns leave `rects` unset, so they end in the same error as a
    // match that stops too soon.
    if (grid == nullptr || standing == nullptr) return;
    std::vector<ViewRect> out;
    const float w = standing->TileSize.X.ToFloat();
    const float h = standing->TileSize.Y.ToFloat();
    const float size = grid->TileSize.ToFloat();
    if (w <= 0 || h <= 0) return;
    // Standing tiles have their own size, so their column count is derived from the board's width:
    // 16 board columns of size 1 with standing tiles 0.5 wide give 32.
    const auto columns = static_cast<std::uint16_t>(std::floor(size * static_cast<float>(grid->ColumnCount) / w));
    // Keys are divided by this count below, so a standing tile wider than the board must stop
    // here.
    if (columns == 0) return;
    const float ox = grid->Offset.X.ToFloat();
    const float oy = grid->Offset.Y.ToFloat();
    // The board itself, faintly, for orientation.
    for (int row = 0; row < grid->RowCount; ++row) {
      for (int column = 0; column < grid->ColumnCount; ++column) {
        out.push_back({ox + size / 2 + size * static_cast<float>(column), oy - size / 2 - size * static_cast<float>(row), size,
                       size, {0, 0, 0, 0}, {0.4f, 0.4f, 0.4f, 1}});
      }
    }
    const engine::Color magenta{1, 0, 1, 0.5f};
    // A key is row * columns + column: with 32 columns, key 70 is column 6 of row 2. For tiles 0.5
    // high and a board top of 10 its centre is at y = 10 - 0.25 - 1 = 8.75, or -8.75 when
    // mirrored.
    auto add = [&](const auto& dictionary, bool mirrored) {
      for (const auto& entry : frame.Heap().ResolveDictionary(dictionary)) {
        // The dictionary can still name an entity that is gone; such an entry does not count as
        // occupied.
        if (!frame.Entities().Exists(entry.Value)) continue;
        const float column = static_cast<float>(entry.Key % columns);
        const float row = static_cast<float>(entry.Key / columns);
        const float y = oy - h / 2 - h * row;
        out.push_back({ox + w / 2 + w * column, mirrored ? -y : y, w, h, {0, 0, 0, 0}, magenta});
      }
    };
    add(standing->TilesPlayer0, false);
    add(standing->TilesPlayer1, true);
    rects = std::move(out);
  };
  const battle::MatchInputs inputs(battle::DefaultScript());
  (void)battle::PlayLocal(setup, assets, inputs, tick, {}, options);
  if (!rects) error = "the match of '" + stage + "' never reached tick " + std::to_string(tick);
  return rects;
}

// Returns false with `error` set for an empty list, a picture size out of range, a failed save or
// a standard exception from the engine.
bool WriteView(const std::vector<ViewRect>& rects, const std::filesystem::path& file, std::string& error) {
  if (rects.empty()) {
    error = "nothing to draw";
    return false;
  }
  // Starting from the first centre is enough, since the loop widens the box by half of each
  // rectangle's size, the first one's included.
  float minX = rects[0].X, maxX = rects[0].X, minY = rects[0].Y, maxY = rects[0].Y;
  for (const auto& r : rects) {
    minX = std::min(minX, r.X - r.Width / 2);
    maxX = std::max(maxX, r.X + r.Width / 2);
    minY = std::min(minY, r.Y - r.Height / 2);
    maxY = std::max(maxY, r.Y + r.Height / 2);
  }
  minX -= Margin;
  minY -= Margin;
  // minX already includes its margin, so adding the other one covers both sides: a single
  // rectangle 1 wide gives (1 + 0.5 + 0.5) * 48 = 96 pixels.
  const int width = static_cast<int>(std::ceil((maxX + Margin - minX) * PixelsPerUnit));
  const int height = static_cast<int>(std::ceil((maxY + Margin - minY) * PixelsPerUnit));
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is out of range";
    return false;
  }
  try {
    engine::ManualClock clock;
    engine::Engine engine(clock);
    engine.GetDevice().screenWidth = width;
    engine.GetDevice().screenHeight = height;
    engine::Presenter presenter(width, height, false);
    engine.SetPresenter(&presenter);
    engine::SceneObject* canvas = engine.CreateObject("Canvas");
    canvas->rect.anchorMin = {0, 0};
    canvas->rect.anchorMax = {1, 1};
    canvas->rect.sizeDelta = {0, 0};
    canvas->AddComponent<engine::Canvas>();
    for (const auto& r : rects) {
      // Subtracting the box's lower corner puts the scene's smallest x and y, margin included, at
      // pixel 0.
      const float x = (r.X - minX) * PixelsPerUnit;
      const float y = (r.Y - minY) * PixelsPerUnit;
      const float w = r.Width * PixelsPerUnit;
      const float h = r.Height * PixelsPerUnit;
      if (r.Fill.a > 0) AddImage(*canvas, x, y, w, h, r.Fill);
      if (r.Outline.a > 0) {
        // The four strips lie inside the rectangle: for h = 48 the top one is centred 23 above the
        // middle and covers 22 to 24. Neighbouring tiles therefore keep separate outlines.
        AddImage(*canvas, x, y + (h - OutlinePixels) / 2, w, OutlinePixels, r.Outline);
        AddImage(*canvas, x, y - (h - OutlinePixels) / 2, w, OutlinePixels, r.Outline);
        AddImage(*canvas, x - (w - OutlinePixels) / 2, y, OutlinePixels, h, r.Outline);
        AddImage(*canvas, x + (w - OutlinePixels) / 2, y, OutlinePixels, h, r.Outline);
      }
    }
    // The clock is manual, so the single frame gets a fixed step whatever the machine's speed.
    clock.Advance(1.0 / 60.0);
    engine.RunFrame();
    const bool saved = presenter.SaveScreenshot(file);
    // The presenter is declared after the engine and is destroyed before it, so the engine must
    // let go of it first.
    engine.SetPresenter(nullptr);
    if (!saved) error = "cannot write " + file.string();
    return saved;
  } catch (const std::exception& problem) {
    error = problem.what();
    return false;
  }
}

}  // namespace stage
