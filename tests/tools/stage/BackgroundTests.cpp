/*
 * Tests the painter that turns a stage's path nodes into corner tiles, then the command-line tool
 * that runs it on scene files. The painter tests lay a path in an in-memory scene, repaint, and
 * compare the tile map's cells, each a grid position with a four-letter sprite name. In a name, A
 * is path and B is grass, read top left, top right, bottom left, bottom right. The tool tests work
 * on a copy of the content folder, so they can overwrite files while the checked-in ones stay as
 * the reference.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/EngineScene.h"
#include "tools/stage/StageCommand.h"
#include "tests/tools/stage/StageTestSupport.h"
#include "tools/stage/bake/Background.h"

namespace stage {
namespace {

namespace fs = std::filesystem;
using sim::authoring::AuthoredEntity;
using Cells = std::map<std::pair<int, int>, std::string>;

// Tile t is named after sprite value t, so a painted cell holds the bare sprite name and can be
// compared with a literal.
TilesPack Pack(std::size_t count = 16) {
  TilesPack pack;
  for (std::size_t t = 0; t < count; ++t) pack.tiles.push_back({TileSpriteName(static_cast<int>(t)), {1, 1, 1, 1}});
  return pack;
}

// The small stage with a painter and its tile map, cells on the tile corners.
class PainterFixture : public test::StageScene {
 public:
  // A zero grid gives clearing nothing to fill, and zero end tiles stop the path at its last node,
  // so a test that changes neither sees just the cells its path paints.
  PainterFixture() {
    auto* background = root_->CreateChild("Background");
    map_ = background->AddComponent<TileMap>();
    painter_ = background->AddComponent<BackgroundGeneratorTilemap>();
    painter_->gridSize = {0, 0};
    painter_->endPathTiles = 0;
  }
  // Returns a copy of the cells, so that one painting can be held against a later one of the same
  // map.
  Cells Paint() {
    report_ = {};
    EXPECT_TRUE(RegenerateBackground(scene_, Pack(), report_)) << (report_.Errors.empty() ? "" : report_.Errors.front());
    return map_->cells;
  }

  TileMap* map_ = nullptr;
  BackgroundGeneratorTilemap* painter_ = nullptr;
  BakeReport report_;
};

TEST(TileSprites, FlipSwapsTheTopAndBottomLettersAndLeavesOtherValues) {
  // Flipping swaps the low two bits with the high two: 6 is 0110 and becomes 1001, which is 9.
  // Values with equal halves, such as 5 (0101), map to themselves, and values outside 0 to 15 come
  // back unchanged.
  const std::pair<int, int> swaps[] = {{1, 4}, {2, 8}, {3, 12}, {6, 9}, {7, 13}, {11, 14}};
  for (const auto& [a, b] : swaps) {
    EXPECT_EQ(Flip(a), b) << a;
    EXPECT_EQ(Flip(b), a) << b;
  }
  for (const int same : {0, 5, 10, 15, -1, 16, 99}) EXPECT_EQ(Flip(same), same) << same;
  EXPECT_STREQ(TileSpriteName(static_cast<int>(TileSpriteType::BABA)), "BABA");
}

TEST_F(PainterFixture, AnIsolatedPathTilePaintsItsFourCornersAndTheirMirrors) {
  // Both nodes snap to y -1.5, so the path covers the single tile from (-2, -2) to (-1, -1).
  Path({{-1.5f, -1.2f, 0}, {-1.5f, -1.8f, 0}});  // tile 4 only: column 0, row 1
  // The A in each name is the quarter that faces the tile: it lies to the lower right of corner
  // (-2, -1), hence BBBA. A mirror negates y and swaps the name's halves, so that cell also gives
  // BABB at (-2, 1).
  const Cells expected{
      {{-2, -1}, "BBBA"}, {{-2, -2}, "BABB"}, {{-1, -1}, "BBAB"}, {{-1, -2}, "ABBB"},
      {{-2, 1}, "BABB"},  {{-2, 2}, "BBBA"},  {{-1, 1}, "ABBB"},  {{-1, 2}, "BBAB"},
  };
  EXPECT_EQ(Paint(), expected);
}

TEST_F(PainterFixture, TwoPathTilesSideBySideShareTheirMiddleCorners) {
  Path({{-1.9f, -1.5f, 0}, {-0.1f, -1.5f, 0}});  // tiles 4 and 5
  const Cells cells = Paint();
  // Both tiles lie below this corner, so both lower letters are A.
  EXPECT_EQ(cells.at({-1, -1}), "BBAA");
  EXPECT_EQ(cells.at({-1, -2}), "AABB");
  EXPECT_EQ(cells.at({-1, 1}), "AABB") << "the mirror";
  EXPECT_EQ(cells.size(), 12u) << "six corner cells and their mirrors";
}

TEST_F(PainterFixture, APathRunsOnPastItsLastNodeUnlessItsLastSegmentIsDiagonal) {
  Path({{-1.5f, -0.5f, 0}, {-1.5f, -1.5f, 0}});  // down column 0
  painter_->endPathTiles = 4;
  const Cells extended = Paint();
  EXPECT_EQ(extended.at({-1, -3}), "ABAB");
  EXPECT_EQ(extended.at({-2, -3}), "BABA");
  // BABA has equal halves, so its mirror keeps the name.
  EXPECT_EQ(extended.at({-2, 3}), "BABA") << "mirrored";
  EXPECT_EQ(extended.count({-1, -4}), 0u) << "four half steps reach y -3.5";

  auto& node = *manager_->Owner()->Child(0)->Child(1);
  node.localPosition = {-0.5f, -1.5f, 0};  // the last segment exactly diagonal
  painter_->endPathTiles = 0;
  const Cells plain = Paint();
  painter_->endPathTiles = 6;
  // Six end tiles must paint exactly what none did, so the diagonal case ignores the setting.
  EXPECT_EQ(Paint(), plain);
}

TEST_F(PainterFixture, ClearingFillsTheExtentWithGrassUnlessTheTileMapIsCustom) {
  // No path is laid yet, so every cell is grass. The extent runs from minus half the size to half
  // the size less one: 4 gives -2 to 1, and 2 gives -1 to 0.
  painter_->gridSize = {4, 2};
  map_->cells[{9, 9}] = "old";
  EXPECT_EQ(Paint().size(), 8u) << "x -2..1, y -1..0, and the old cell gone";
  EXPECT_EQ(map_->cells.at({-2, -1}), "BBBB");
  EXPECT_EQ(map_->cells.at({1, 0}), "BBBB");

  painter_->customTilemap = true;
  map_->cells = {{{9, 9}, "mine"}};
  Path({{-1.5f, -1.2f, 0}, {-1.5f, -1.8f, 0}});
  // A custom map is spared the path as well as the clearing.
  EXPECT_EQ(Paint(), (Cells{{{9, 9}, "mine"}}));
}

TEST_F(PainterFixture, RegeneratingSnapsTheNodesFirst) {
  Path({{-1.4f, -0.6f, 0}, {-1.6f, -1.6f, 0}});
  (void)Paint();
  const auto& node = *manager_->Owner()->Child(0)->Child(0);
  // The snapped position is written back to the node, so repainting changes the path and not just
  // the tile map.
  EXPECT_EQ(node.localPosition, (engine::Vector3{-1.5f, -0.5f, 0}));
}

TEST_F(PainterFixture, PaintingStopsWithoutAPathManagerOrAWholePack) {
  // With a zero grid, clearing would leave no cells at all, so this one surviving shows that the
  // pack is checked first.
  map_->cells[{9, 9}] = "old";
  BakeReport report;
  EXPECT_FALSE(RegenerateBackground(scene_, Pack(15), report));
  EXPECT_NE(report.Errors.at(0).find("needs 16"), std::string::npos) << report.Errors[0];
  EXPECT_EQ(map_->cells.size(), 1u) << "refused before clearing";

  // A manager on an inactive object counts as missing.
  manager_->Owner()->SetActive(false);
  report = {};
  EXPECT_FALSE(RegenerateBackground(scene_, Pack(), report));
  EXPECT_EQ(report.Errors.at(0), "PathManager not found");
}

TEST(TilesPackDocument, APackUnder16TilesIsRefused) {
  // The process id keeps test processes running side by side off each other's file.
  const fs::path file = fs::temp_directory_path() / ("pack-" + std::to_string(::getpid()) + ".json");
  std::string error;
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read.
  std::ofstream(file) << R"({"tiles": [)" + std::string(R"({"sprite": "a", "color": [1, 0, 0, 1]},)") + R"({"sprite": "b"}]})";
  EXPECT_FALSE(ReadTilesPack(file, error));
  EXPECT_NE(error.find("needs 16 tiles"), std::string::npos) << error;
  std::ofstream(file) << "[]";
  EXPECT_FALSE(ReadTilesPack(file, error));
  EXPECT_NE(error.find("expected {\"tiles\""), std::string::npos) << error;
  const auto sample = ReadTilesPack(fs::path(BATTLE_CONTENT_DIR) / "scenes/tiles/meadow.tiles.json", error);
  ASSERT_TRUE(sample) << error;
  EXPECT_EQ(sample->tiles.at(15).sprite, "meadow/BBBB");
  fs::remove(file);
}

// ---------------------------------------------------------------- the commands

class StageTool : public test::ContentCopy {
 protected:
  void SetUp() override {
    ContentCopy::SetUp();
    scene_ = Scene("sample");
  }
  static std::string Read(const fs::path& file) { return test::ReadText(file); }
  fs::path scene_;
};

TEST_F(StageTool, TheSampleBackgroundRepaintsAsCheckedIn) {
  ASSERT_EQ(Run({"background", scene_.string()}), Ok) << err_.str();
  // The comparison is of the whole text, so a change to the sample's path, the painter or the way
  // scenes are written needs the checked-in scene regenerated.
  EXPECT_EQ(Read(scene_), Read(fs::path(BATTLE_CONTENT_DIR) / "scenes/stages/sample.scene.json"));

  // Emptying the copy's pack makes the next run fail, which shows that the tool reads the pack
  // from the scene's own content folder.
  std::ofstream(folder_ / "content/scenes/tiles/meadow.tiles.json", std::ios::trunc) << R"({"tiles": []})";
  const std::string before = Read(scene_);
  EXPECT_EQ(Run({"background", scene_.string()}), Failed);
  EXPECT_NE(err_.str().find("needs 16 tiles"), std::string::npos) << err_.str();
  EXPECT_EQ(Read(scene_), before) << "nothing written";
  EXPECT_EQ(Run({"background", (folder_ / "content/scenes/stages/onslaught.scene.json").string()}), Failed);
  EXPECT_NE(err_.str().find("no BackgroundGeneratorTilemap"), std::string::npos) << err_.str();
}

TEST_F(StageTool, ViewsAreWrittenAsPngs) {
  for (const std::vector<std::string>& extra : {std::vector<std::string>{"--board"}, {"--background"}, {"--occupancy", "--tick", "600"}}) {
    const fs::path png = folder_ / (extra[0].substr(2) + ".png");
    std::vector<std::string> args{"view", scene_.string(), "--out", png.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_EQ(Run(args), Ok) << extra[0] << ": " << err_.str();
    // A PNG file starts with one non-text byte followed by the letters PNG.
    EXPECT_EQ(Read(png).substr(1, 3), "PNG") << extra[0];
  }
  struct Case {
    const char* why;
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {"no view", {"view", scene_.string()}, Usage, "needs --board"},
      {"two views", {"view", scene_.string(), "--board", "--background"}, Usage, "one of"},
      {"occupancy without a tick", {"view", scene_.string(), "--occupancy"}, Usage, "--tick N goes with --occupancy"},
      {"a tick of the board", {"view", scene_.string(), "--board", "--tick", "3"}, Usage, "--tick N goes with --occupancy"},
      {"a tick that is no number", {"view", scene_.string(), "--occupancy", "--tick", "3x"}, Usage, "not '3x'"},
      {"a tick the match never reaches", {"view", scene_.string(), "--occupancy", "--tick", "999999", "--out",
                                           (folder_ / "late.png").string()}, Failed, "never reached tick 999999"},
  };
  // Bad arguments give Usage, while a well-formed command that cannot be carried out gives Failed.
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.args), c.status) << c.why;
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << c.why << ": " << err_.str();
  }
  // The late tick's case names an output file, so its absence shows that no picture is left behind
  // on failure.
  EXPECT_FALSE(fs::exists(folder_ / "late.png"));
}

}  // namespace
}  // namespace stage
