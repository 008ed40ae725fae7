#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/EngineScene.h"
#include "platform/engine/Math.h"
#include "platform/lockstep/AssetDatabase.h"
#include "tools/stage/bake/Background.h"

namespace stage {

// A rectangle of the scene's plane (x, y its centre, y up) as the debug pictures draw it.
struct ViewRect {
  float X = 0, Y = 0, Width = 0, Height = 0;
  engine::Color Fill{0, 0, 0, 0};
  engine::Color Outline{0, 0, 0, 0};
};

// The baked board: every Passable tile half-transparent green with a green outline, every Path
// tile the same in yellow. An error for a grid that is not baked.
[[nodiscard]] std::optional<std::vector<ViewRect>> BoardView(const engine::EngineScene& scene, std::string& error);
// The painted tile map's cells in their pack entries' colours.
[[nodiscard]] std::optional<std::vector<ViewRect>> BackgroundView(const engine::EngineScene& scene, const TilesPack& pack,
                                                                   std::string& error);
// The standing-unit grid's occupied tiles of a match of the stage played to `tick` (both players
// ready on tick 1), as magenta outlines: player 1's mirrored in y.
[[nodiscard]] std::optional<std::vector<ViewRect>> OccupancyView(const lockstep::AssetDatabase& assets,
                                                                  const std::string& stage, std::int32_t tick,
                                                                  std::string& error);

// Draws the rectangles through the engine's offscreen presenter and writes the picture as PNG.
bool WriteView(const std::vector<ViewRect>& rects, const std::filesystem::path& file, std::string& error);

}  // namespace stage
