/*
 * Tests the stage bake from its smallest look-ups up to whole scenes. The first tests ask
 * BoardGrid for tiles, centres, snapping and ray marches on grids built by hand, and check how
 * AITileTable gathers directions. The StageFixture tests then add paths and holders to a small
 * scene, run Bake and read the results back from the managers' prototypes. Order matters there:
 * the grid is baked first, the paths mark its tiles, and the holders are rated from those marks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine/EngineScene.h"
#include "platform/lockstep/FixedMath.h"
#include "tests/tools/stage/StageTestSupport.h"
#include "tools/stage/bake/GridBake.h"

namespace stage {
namespace {

using lockstep::FixedPoint;
using lockstep::FixedVector2;
using sim::AITileDirection;
using sim::TileType;
using sim::authoring::AuthoredEntity;

// Callers pass only multiples of a half, which a float holds exactly, so the expected values bring
// no rounding of their own.
FixedPoint Fp(float value) { return FixedPoint::FromFloat(value); }

using test::Grid;

// The scene's grid has 4 x 4 tiles of size 1, with x from -2 to 2 and y from 0 down to -4. Tiles
// are numbered row by row from the top left, so tile 5 is row 1, column 1, with its centre at
// (-0.5, -1.5). Tests add their paths and holders first and call Bake last.
class StageFixture : public test::StageScene {
 public:
  // The name takes the root's current child count, so holders added one after another get
  // different names.
  EntityComponentTowerHolder& Holder(engine::Vector3 at) {
    return *Object(root_, "Holder" + std::to_string(root_->ChildCount()), at)->AddComponent<EntityComponentTowerHolder>();
  }
  bool Bake() {
    // The report starts empty on each call, so a test that bakes several times reads only the
    // errors of its latest bake.
    report_ = {};
    return BakeStage(scene_, report_);
  }
  // Searches the entries in order. A tile without an entry gives -1, which keeps it apart from an
  // entry whose flags are 0.
  std::int32_t Directions(std::uint16_t tile) const {
    for (const auto& entry : tiles_->Prototype.TileData) {
      if (entry.Key == tile) return entry.Value.Value;
    }
    return -1;
  }
  // at() checks its index, so a list that a bake left too short throws instead of being read past
  // its end.
  TileType TypeOf(std::size_t tile) const { return grid_->Prototype.TileTypes.at(tile); }
  // Bit p % 32 is set when path p crosses the tile, so a mask of 4 means path 2 alone.
  std::int32_t MaskOf(std::size_t tile) const { return grid_->Prototype.TilePaths.at(tile).Value; }

  BakeReport report_;
};

// The flags as plain integers, so that a test can or them together and compare the result with
// what Directions returns.
constexpr auto Up = static_cast<std::int32_t>(AITileDirection::Up);
constexpr auto Down = static_cast<std::int32_t>(AITileDirection::Down);
constexpr auto Left = static_cast<std::int32_t>(AITileDirection::Left);
constexpr auto Right = static_cast<std::int32_t>(AITileDirection::Right);

// ---------------------------------------------------------------- look-ups

TEST(BoardGridTest, ClosestTileCoordinatesFoldPositiveYAndClampToTheEdge) {
  // The sample's 6 x 8 board, its top edge at y = 4.
  const auto grid = Grid(1, -3, 4, 8, 6);
  // With the left edge at -3 and the top at 4, the point (-0.5, -1.5) lies 2.5 tiles in and 5.5
  // tiles down, which is column 2 of row 5. A positive y of 1.5 is turned into -1.5 first and so
  // lands on the same tile.
  const BoardGrid board(grid);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Positive infinity goes to column 0 like NaN, not to the right edge where the finite 9.0 is
  // clamped.
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* why;
    float x, y;
    TileCoord expected;
  } cases[] = {
      {"player 0's half", -0.5f, -1.5f, {5, 2}},
      {"its mirror in positive y", -0.5f, 1.5f, {5, 2}},
      {"left of the grid", -9.0f, -1.5f, {5, 0}},
      {"right of the grid", 9.0f, -1.5f, {5, 5}},
      {"below the bottom edge", 0.5f, -20.0f, {7, 3}},
      {"non-finite x", nan, -1.5f, {5, 0}},
      {"non-finite y", 0.5f, nan, {0, 3}},
      {"infinite x", inf, -1.5f, {5, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(board.GetClosestTileCoord(c.x, c.y), c.expected) << c.why;

  // Here the top edge is at -1, so 0.5 folds to -0.5 and still lies above the grid.
  const auto above = Grid(1, -3, -1, 4, 6);
  EXPECT_EQ(BoardGrid(above).GetClosestTileCoord(0.5f, 0.5f), (TileCoord{0, 3})) << "mirrored y above the top edge gives row 0";
}

TEST(BoardGridTest, TheStrictLookUpRefusesEverythingOutsideWithoutFolding) {
  const auto grid = Grid(1, -2, 0, 4, 4);  // wholly in negative y
  const BoardGrid board(grid);
  struct Case {
    const char* why;
    float x, y;
    bool found;
    std::uint16_t index;
  } cases[] = {
      {"inside", -1.5f, -0.5f, true, 0},
      {"last tile", 1.5f, -3.5f, true, 15},
      {"positive y is not folded", -1.5f, 0.5f, false, 0},
      {"left of the grid", -2.5f, -0.5f, false, 0},
      {"right of the grid", 2.5f, -0.5f, false, 0},
      {"below the grid", 0.5f, -4.5f, false, 0},
  };
  for (const auto& c : cases) {
    // Starts at a value that no case expects, which proves that a refused look-up writes 0. Since
    // 0 is also a real tile, callers have to go by the returned bool and not by the index.
    std::uint16_t index = 99;
    EXPECT_EQ(board.TryGetClosestTile(c.x, c.y, index), c.found) << c.why;
    EXPECT_EQ(index, c.index) << c.why;
  }
}

TEST(BoardGridTest, TileIndexIsMinusOneOutsideTheGrid) {
  const auto grid = Grid(1, -3, 4, 8, 6);
  const BoardGrid board(grid);
  // The index is row * 6 + column, so (7, 5) gives 47. The column needs a check of its own: (0, 6)
  // would otherwise give 6, the index of (1, 0).
  struct Case {
    int row, column, expected;
  } cases[] = {{0, 0, 0}, {0, 5, 5}, {1, 0, 6}, {7, 5, 47}, {-1, 0, -1}, {0, -1, -1}, {8, 0, -1}, {0, 6, -1}};
  for (const auto& c : cases) EXPECT_EQ(board.GetTileIndex(c.row, c.column), c.expected) << c.row << ", " << c.column;
}

TEST(BoardGridTest, TileCentresInFixedPointAndFloatAgree) {
  const auto grid = Grid(1, -3, 4, 8, 6);
  const BoardGrid board(grid);
  EXPECT_EQ(board.GetTilePosition(0), (FixedVector2{Fp(-2.5f), Fp(3.5f)}));
  // Tile 26 is row 4, column 2 of six columns: x is -3 + 2.5 and y is 4 - 4.5, both -0.5.
  // GetTileCentre below takes the same tile as row, then column.
  EXPECT_EQ(board.GetTilePosition(26), (FixedVector2{Fp(-0.5f), Fp(-0.5f)}));
  EXPECT_EQ(board.GetTilePosition(47), (FixedVector2{Fp(2.5f), Fp(-3.5f)}));
  const engine::Vector2 centre = board.GetTileCentre(4, 2);
  EXPECT_EQ(centre.x, -0.5f);
  EXPECT_EQ(centre.y, -0.5f);
}

TEST(BoardGridTest, SnappingRoundsToHalfTilesWithHalvesToEven) {
  const auto grid = Grid(1, -3, 4, 8, 6);  // a step of 0.5
  const BoardGrid board(grid);
  // Each value is divided by the step, rounded and multiplied back. 0.25 is half a step and goes
  // to the even 0, 0.75 is 1.5 steps and goes to 2, and 1.25 is 2.5 steps and also goes to 2.
  // Rounding halves away from zero would give 0.5 for 0.25 and 1.5 for 1.25.
  struct Case {
    float in, out;
  } cases[] = {{0.2f, 0.0f}, {0.3f, 0.5f}, {0.25f, 0.0f}, {0.75f, 1.0f}, {1.25f, 1.0f}, {-0.25f, 0.0f}, {-0.75f, -1.0f}, {-2.4f, -2.5f}};
  for (const auto& c : cases) {
    const engine::Vector3 snapped = board.SnapToGrid({c.in, c.in, 7.0f});
    EXPECT_EQ(snapped.x, c.out) << c.in;
    EXPECT_EQ(snapped.y, c.out) << c.in;
    EXPECT_EQ(snapped.z, 7.0f) << "z is kept";
  }
}

TEST(BoardGridTest, DirectionsAndDistanceWeights) {
  // The larger component picks the axis and a tie goes to the vertical one, so (1, 1) is Up. Up
  // needs a dy above 0, which is why a zero offset gives Down.
  struct Dir {
    float dx, dy;
    AITileDirection expected;
  } directions[] = {
      {1, 0.5f, AITileDirection::Right}, {-1, 0.5f, AITileDirection::Left},    {0.5f, 1, AITileDirection::Up},
      {0.5f, -1, AITileDirection::Down}, {1, 1, AITileDirection::Up},          {0, 0, AITileDirection::Down},
  };
  for (const auto& c : directions) EXPECT_EQ(BoardGrid::GetDirection(c.dx, c.dy), c.expected) << c.dx << ", " << c.dy;

  // The weights are compared exactly, and 0.99999994f is the float just below 1, so even a
  // reordering of the arithmetic can fail this test. The result is not capped at 1: place 10 of 10
  // gives 1.05.
  struct Weight {
    std::uint16_t place, count;
    float expected;
  } weights[] = {{0, 10, 0.0f}, {9, 10, 0.99999994f}, {10, 10, 1.05f}, {1, 20, 0.25f}, {4, 20, 0.25f}};
  for (const auto& c : weights) {
    EXPECT_EQ(BoardGrid::GetDistanceToExitWeight(c.place, c.count), c.expected) << c.place << " of " << c.count;
  }
}

TEST(BoardGridTest, RayMarchClipsAtTheStartTilesEdge) {
  const auto grid = Grid(1, -2, 0, 4, 4);
  const BoardGrid board(grid);
  const std::uint16_t centre = 5;  // row 1, column 1: x -1..0, y -1..-2
  // The result is true only when the march leaves through an edge that has a neighbour; the end
  // point is then clipped to that edge. In the last case x reaches the left edge at -2 after 0.1 /
  // 0.6 of the direction, when y is -1.6667. No tile lies beyond, so the result is false, yet the
  // end tile is already 8, in the row below.
  struct Case {
    const char* why;
    engine::Vector3 start, direction;
    float distance;
    std::uint16_t tile;
    bool result;
    std::uint16_t endTile;
    float endX, endY;
  } cases[] = {
      {"same tile", {-0.5f, -1.5f, 0}, {1, 0, 0}, 0.2f, centre, false, centre, -0.3f, -1.5f},
      {"right", {-0.5f, -1.5f, 0}, {1, 0, 0}, 1.0f, centre, true, 6, 0.0f, -1.5f},
      {"left", {-0.5f, -1.5f, 0}, {-1, 0, 0}, 1.0f, centre, true, 4, -1.0f, -1.5f},
      {"up", {-0.5f, -1.5f, 0}, {0, 1, 0}, 1.0f, centre, true, 1, -0.5f, -1.0f},
      {"down", {-0.5f, -1.5f, 0}, {0, -1, 0}, 1.0f, centre, true, 9, -0.5f, -2.0f},
      {"no neighbour left of column 0", {-1.9f, -1.5f, 0}, {-0.6f, -1, 0}, 1.0f, 4, false, 8, -2.0f, -1.6667f},
  };
  for (const auto& c : cases) {
    std::uint16_t end = 0;
    engine::Vector3 at;
    EXPECT_EQ(board.RayMarch(c.start, c.direction, c.distance, c.tile, end, at), c.result) << c.why;
    EXPECT_EQ(end, c.endTile) << c.why;
    EXPECT_NEAR(at.x, c.endX, 1e-4) << c.why;
    EXPECT_NEAR(at.y, c.endY, 1e-4) << c.why;
  }
  // A far end off the grid's left edge clamps to column 0, the start's own tile: nothing moves.
  std::uint16_t end = 0;
  engine::Vector3 at;
  EXPECT_FALSE(board.RayMarch({-1.5f, -1.5f, 0}, {-1, 0, 0}, 5.0f, 4, end, at));
  EXPECT_EQ(end, 4);
}

TEST(BoardGridTest, AnUnusableGridIsRefused) {
  // Check gives a true value when it refuses a grid, so EXPECT_FALSE is the good case here: a
  // single tile is enough.
  EXPECT_FALSE(BoardGrid::Check(Grid(1, 0, 0, 1, 1)));
  EXPECT_TRUE(BoardGrid::Check(Grid(0, 0, 0, 4, 4)));
  EXPECT_TRUE(BoardGrid::Check(Grid(-1, 0, 0, 4, 4)));
  EXPECT_TRUE(BoardGrid::Check(Grid(1, 0, 0, 0, 4)));
  EXPECT_TRUE(BoardGrid::Check(Grid(1, 0, 0, 4, 0)));
}

TEST(AITileTableTest, PointsMergeByTileAndOnlyAnAddedPointRewritesTileData) {
  sim::AITileManager_Prototype prototype;
  AITileTable table;
  table.AddPoint(prototype, 7, AITileDirection::Up);
  table.AddPoint(prototype, 3, AITileDirection::Left);
  table.AddPoint(prototype, 7, AITileDirection::Down);
  ASSERT_EQ(prototype.TileData.size(), 2u);
  EXPECT_EQ(prototype.TileData[0].Key, 7);
  EXPECT_EQ(prototype.TileData[0].Value.Value, Up | Down) << "flags or'ed, first insertion keeps its place";
  EXPECT_EQ(prototype.TileData[1].Key, 3);

  // The table keeps its own list and AddPoint writes the whole of it to the prototype. After a
  // Clear the old entries therefore stay until the next point replaces them all, as tiles 7 and 3
  // are replaced by tile 1 here.
  table.Clear();
  EXPECT_EQ(prototype.TileData.size(), 2u) << "clearing leaves the prototype";
  table.AddPoint(prototype, 1, AITileDirection::Right);
  ASSERT_EQ(prototype.TileData.size(), 1u);
  EXPECT_EQ(prototype.TileData[0].Key, 1);
}

// ---------------------------------------------------------------- grid and path bakes

TEST_F(StageFixture, APathAcrossARowMarksItsTilesWithLeftAndRightAndNothingNearCentres) {
  // The path runs through the centres of row 0, so each tile gets points on both sides of its
  // centre. Points close to a centre give no direction, so neither Up nor Down turns up.
  Path({{-2, -0.5f, 0}, {2, -0.5f, 0}});
  ASSERT_TRUE(Bake()) << report_.Errors.front();
  ASSERT_EQ(grid_->Prototype.Tiles.size(), 16u);
  EXPECT_EQ(grid_->Prototype.Tiles[5], (FixedVector2{Fp(-0.5f), Fp(-1.5f)}));
  for (std::uint16_t tile = 0; tile < 4; ++tile) {
    EXPECT_EQ(TypeOf(tile), TileType::Path) << tile;
    EXPECT_EQ(MaskOf(tile), 1) << tile;
    EXPECT_EQ(Directions(tile), Left | Right) << tile;
  }
  EXPECT_EQ(TypeOf(4), TileType::Passable);

  const auto& path = *manager_->Owner()->Child(0)->GetComponent<EntityComponentPathInstance>();
  EXPECT_EQ(path.Prototype.TotalDistance, FixedPoint::FromInt(4));
  // One entry per node, measured along the path to its end: 4 at the start and 0 at the last node.
  EXPECT_EQ(path.Prototype.DistanceToExit, (std::vector<FixedPoint>{FixedPoint::FromInt(4), FixedPoint::Zero()}));
}

TEST_F(StageFixture, ShortAndEmptySegmentsMarkNothingAndPointsNearACentreAddNoDirection) {
  Path({{-1.5f, -1.5f, 0}, {-1.5f, -1.5f, 0}});  // the same place twice
  Path({{0.5f, -2.5f, 0}, {0.5f, -2.59f, 0}});   // 0.09 long: under 0.1 after the offset
  Path({{1.5f, -0.45f, 0}, {1.5f, -0.7f, 0}});   // two points, 0.04 and 0.06 from tile 3's centre
  ASSERT_TRUE(Bake());
  // A path uses up its bit even when it marks nothing. The third path is the only one to reach a
  // tile, and tile 3 therefore holds 4, which is bit 2, and not 1.
  for (std::size_t tile = 0; tile < 16; ++tile) {
    EXPECT_EQ(TypeOf(tile), tile == 3 ? TileType::Path : TileType::Passable) << tile;
    EXPECT_EQ(MaskOf(tile), tile == 3 ? 4 : 0) << tile;
  }
  EXPECT_TRUE(tiles_->Prototype.TileData.empty());
}

TEST_F(StageFixture, AlternativePathsSetOnlyTheirBitsAndTheLastNodeMarksNothing) {
  Path({{-1.5f, -0.5f, 0}, {-1.5f, -1.5f, 0}});                       // bit 0: ends at tile 4's centre
  Path({{0.5f, -3.5f, 0}, {1.5f, -3.5f, 0}}, /*alternative=*/true);   // bit 1
  ASSERT_TRUE(Bake());
  EXPECT_EQ(TypeOf(0), TileType::Path);
  EXPECT_EQ(TypeOf(4), TileType::Path) << "reached by the march before the last node";
  EXPECT_EQ(MaskOf(14), 2);
  EXPECT_EQ(TypeOf(14), TileType::Passable) << "an alternative path leaves the type";
  EXPECT_EQ(MaskOf(15), 2);
  EXPECT_EQ(Directions(14), -1) << "and adds no direction";
  // The path starts on tile 0's centre and runs downwards, so no point of it lies above that
  // centre.
  EXPECT_EQ(Directions(0), Down);
  EXPECT_EQ(Directions(4), Up) << "the march stops short of the last node, so only points above tile 4's centre";
}

TEST_F(StageFixture, APointInPositiveYIsMeasuredFromItsMirroredTilesCentre) {
  // The fold only picks the tile; the direction is taken from the point's own y. The start at 0.9
  // is 1.4 above the centre at -0.5, which gives Up, while its folded y of -0.9 would lie below
  // the centre and give Down.
  Path({{-1.5f, 0.9f, 0}, {-1.5f, 0.4f, 0}});  // folds onto tile 0 (centre y -0.5)
  ASSERT_TRUE(Bake());
  EXPECT_EQ(TypeOf(0), TileType::Path);
  EXPECT_EQ(Directions(0), Up) << "every point lies far above the real centre";
}

TEST_F(StageFixture, PathBitsWrapPast32Paths) {
  // Path 0 is kept away from tile 0, so bit 0 there can only come from path 32. Paths 1 to 31
  // alone would leave 0xFFFFFFFE.
  Path({{1.5f, -3.2f, 0}, {1.5f, -3.8f, 0}});  // path 0 crosses tile 15 only
  for (int p = 1; p < 33; ++p) Path({{-1.5f, -0.2f, 0}, {-1.5f, -0.8f, 0}}, /*alternative=*/true);
  ASSERT_TRUE(Bake());
  EXPECT_EQ(MaskOf(15), 1);
  EXPECT_EQ(static_cast<std::uint32_t>(MaskOf(0)), 0xFFFFFFFFu) << "paths 1 to 31, and path 32 on bit 0 again";
}

TEST_F(StageFixture, TileDataKeepsItsContentWhenNoPointIsAdded) {
  sim::DictionaryEntry_UInt16_AITileDirection_Prototype old;
  old.Key = 9;
  old.Value = AITileDirection::Center;
  tiles_->Prototype.TileData = {old};
  // An alternative path adds no directions, so the table never gets a point and never rewrites
  // TileData.
  Path({{-1.5f, -0.5f, 0}, {-1.5f, -1.5f, 0}}, /*alternative=*/true);
  ASSERT_TRUE(Bake());
  ASSERT_EQ(tiles_->Prototype.TileData.size(), 1u);
  EXPECT_EQ(tiles_->Prototype.TileData[0].Key, 9);
}

TEST_F(StageFixture, APathOfFewerThanTwoNodesBakesWithAWarning) {
  auto& lone = Path({{-1.5f, -0.5f, 0}});
  auto& none = Path({});
  Holder({-0.5f, -0.5f, 0});
  ASSERT_TRUE(Bake()) << report_.Errors.front();
  ASSERT_EQ(report_.Warnings.size(), 2u);
  EXPECT_NE(report_.Warnings[0].find("Stage/Paths/Path0: 1 node(s)"), std::string::npos) << report_.Warnings[0];
  EXPECT_EQ(lone.Prototype.DistanceToExit, std::vector<FixedPoint>{FixedPoint::Zero()});
  EXPECT_TRUE(none.Prototype.DistanceToExit.empty());
  // Without a segment there is no distance to give. The holder bake takes that as 0 and goes on,
  // as the last check shows.
  EXPECT_FALSE(GetDistanceToExit(lone, {}).has_value());
  EXPECT_EQ(holders_->Prototype.UtilityByHolder.at(0).DistanceToExit, FixedPoint::Zero());
}

TEST_F(StageFixture, ABakeThatCannotRunStopsWithAnError) {
  Path({{-1.5f, -0.5f, 0}, {-1.5f, -1.5f, 0}});
  struct Case {
    const char* why;
    void (*breakIt)(StageFixture&);
    const char* message;
  } cases[] = {
      {"tile size 0", [](StageFixture& f) { f.grid_->Prototype.TileSize = FixedPoint::Zero(); }, "TileSize must be above 0"},
      {"negative tile size", [](StageFixture& f) { f.grid_->Prototype.TileSize = FixedPoint::FromInt(-1); }, "TileSize must be above 0"},
      {"no rows", [](StageFixture& f) { f.grid_->Prototype.RowCount = 0; }, "needs rows and columns"},
      {"no columns", [](StageFixture& f) { f.grid_->Prototype.ColumnCount = 0; }, "needs rows and columns"},
      {"no path manager", [](StageFixture& f) { f.manager_->Owner()->SetActive(false); }, "no EntityComponentPathManager"},
  };
  for (const auto& c : cases) {
    // Each case breaks one thing, and both the prototype and the manager's active state are put
    // back afterwards. Otherwise the first error of the next case could still be the one from this
    // case.
    const auto saved = grid_->Prototype;
    c.breakIt(*this);
    EXPECT_FALSE(Bake()) << c.why;
    ASSERT_FALSE(report_.Errors.empty()) << c.why;
    EXPECT_NE(report_.Errors[0].find(c.message), std::string::npos) << c.why << ": " << report_.Errors[0];
    grid_->Prototype = saved;
    manager_->Owner()->SetActive(true);
  }

  // The fixture's scene has a tile manager, so this case builds a scene of its own with just a
  // grid and a path manager. The bake gets as far as writing the 16 tile centres before it finds
  // that the third manager is missing.
  engine::EngineScene bare("bare", 2);
  auto* grid = bare.CreateRoot("Grid")->AddComponent<EntityComponentGridManager>();
  grid->Prototype = Grid(1, -2, 0, 4, 4);
  bare.CreateRoot("Paths")->AddComponent<EntityComponentPathManager>();
  BakeReport report;
  EXPECT_FALSE(BakeStage(bare, report));
  ASSERT_EQ(report.Errors.size(), 1u);
  EXPECT_NE(report.Errors[0].find("no EntityComponentAITileManager"), std::string::npos) << report.Errors[0];
  EXPECT_EQ(grid->Prototype.Tiles.size(), 16u) << "what the stopped command wrote stays; the tool saves none of it";
}

TEST_F(StageFixture, ANodeWithoutItsAuthoredObjectStopsTheBake) {
  auto& path = Path({{-1.5f, -0.5f, 0}, {-1.5f, -1.5f, 0}});
  // Nodes are counted from 0 over the path's children, so after the two authored nodes this one is
  // node 2. It holds no component at all, yet the bake counts it rather than passing it over.
  engine::SceneObject* bare = path.Owner()->CreateChild("Unmarked");  // a child with no AuthoredEntity
  bare->localPosition = {0, -3, 0};
  EXPECT_FALSE(Bake());
  ASSERT_FALSE(report_.Errors.empty());
  EXPECT_NE(report_.Errors[0].find("node 2 has no authored object"), std::string::npos) << report_.Errors[0];
}

// ---------------------------------------------------------------- holders

TEST_F(StageFixture, HoldersGetTheirIndexNeighboursWeightsCoverageAndDistance) {
  Path({{-1.5f, -0.5f, 0}, {-1.5f, -3.5f, 0}});                        // column 0, bit 0
  Path({{-1.7f, -1.5f, 0}, {1.9f, -1.5f, 0}}, /*alternative=*/true);   // row 1, bit 1
  auto& near = Holder({-0.5f, -0.5f, 0});                              // tile 1
  auto& far = Holder({1.5f, -3.5f, 0});                                // tile 15, no path tile around
  ASSERT_TRUE(Bake()) << report_.Errors.front();
  EXPECT_EQ(near.Prototype.HolderIndex, 0);
  EXPECT_EQ(far.Prototype.HolderIndex, 1);
  const auto& data = holders_->Prototype.UtilityByHolder;
  ASSERT_EQ(data.size(), 2u);
  // Neighbours of (0, 1) in offset order: (1, 1) 5, (1, 0) 4, (0, 0) 0; 5 is Passable (row 1 is
  // only an alternative path's), so 4 then 0.
  EXPECT_EQ(data[0].AdjacentTiles, (std::vector<std::uint16_t>{4, 0}));
  // Coverage, path weights and distance are scaled so that the largest value among the holders
  // becomes 1. The first holder is the only one beside path tiles, so it gets 1 and the other gets
  // 0. PathWeight has one entry for each path, alternative ones included.
  EXPECT_EQ(data[0].Coverage, FixedPoint::OneValue());
  EXPECT_EQ(data[0].PathWeight, (std::vector<FixedPoint>{FixedPoint::OneValue(), FixedPoint::OneValue()}));
  EXPECT_EQ(data[0].DistanceToExit, FixedPoint::OneValue());
  EXPECT_TRUE(data[1].AdjacentTiles.empty());
  EXPECT_EQ(data[1].Coverage, FixedPoint::Zero());
  EXPECT_EQ(data[1].PathWeight, (std::vector<FixedPoint>{FixedPoint::Zero(), FixedPoint::Zero()}));
  EXPECT_GT(data[1].DistanceToExit, FixedPoint::Zero());

  const auto& coverage = holders_->Prototype.CoverageByHolder;
  ASSERT_EQ(coverage.size(), 2u);
  ASSERT_EQ(coverage[0].CoverageByGridTile.size(), 2u);
  EXPECT_EQ(coverage[0].CoverageByGridTile[0].Key, 4);
  // A tile counts with the square root of the number of paths on it. Tile 4 has bits 0 and 1 set,
  // which gives the root of 2; tile 0 has bit 0 alone, which gives 1. These values are not scaled.
  EXPECT_EQ(coverage[0].CoverageByGridTile[0].Value, lockstep::Sqrt(FixedPoint::FromInt(2))) << "two paths cross tile 4";
  EXPECT_EQ(coverage[0].CoverageByGridTile[1].Key, 0);
  EXPECT_EQ(coverage[0].CoverageByGridTile[1].Value, FixedPoint::OneValue()) << "one path crosses tile 0";
  EXPECT_TRUE(coverage[1].CoverageByGridTile.empty());
}

TEST_F(StageFixture, WhenNoHolderTouchesAPathEveryNormalisedValueIsZero) {
  Path({{-1.5f, -0.5f, 0}, {-1.5f, -1.5f, 0}});
  // Both holders stand in column 3 and the path runs in column 0, so the largest raw value is 0.
  // Scaling by it would divide by zero; the bake has to give 0 instead.
  Holder({1.5f, -3.5f, 0});
  Holder({1.5f, -2.5f, 0});
  ASSERT_TRUE(Bake());
  for (const auto& data : holders_->Prototype.UtilityByHolder) {
    EXPECT_EQ(data.Coverage, FixedPoint::Zero());
    EXPECT_EQ(data.PathWeight, std::vector<FixedPoint>{FixedPoint::Zero()});
  }
}

TEST_F(StageFixture, TheHolderBakeNeedsABakedGrid) {
  Holder({0, -1, 0});
  BakeReport report;
  // Calls the holder bake directly, without the grid bake that BakeStage runs before it. It
  // refuses with an error, since holders are rated from the marks on baked tiles.
  EXPECT_FALSE(BakeHolders(scene_, *holders_, report));
  ASSERT_EQ(report.Errors.size(), 1u);
  EXPECT_NE(report.Errors[0].find("the grid is not baked"), std::string::npos) << report.Errors[0];
}

TEST_F(StageFixture, DistanceToExitTakesTheClosestSegmentsNodeNearerTheExit) {
  auto& path = Path({{-1.5f, -0.5f, 0}, {-1.5f, -2.5f, 0}, {0.5f, -2.5f, 0}});
  BakeReport report;
  BakePathInstance(path, report);
  EXPECT_EQ(path.Prototype.DistanceToExit,
            (std::vector<FixedPoint>{FixedPoint::FromInt(4), FixedPoint::FromInt(2), FixedPoint::Zero()}));
  // The result is the straight way to the end node of the closest segment plus that node's own
  // distance. The first point lies 1 away from both segments and the earlier one wins: its end
  // node is the root of 2 away and has 2 left to go. The second segment would have given the root
  // of 2 alone.
  struct Case {
    const char* why;
    float x, y;
    FixedPoint expected;
  } cases[] = {
      {"beside the first segment: its end node", -0.5f, -1.5f, FixedPoint::FromInt(2) + lockstep::Sqrt(FixedPoint::FromInt(2))},
      {"on the last node", 0.5f, -2.5f, FixedPoint::Zero()},
      {"below the second segment", -0.5f, -3.5f, lockstep::Sqrt(FixedPoint::FromInt(2))},
  };
  for (const auto& c : cases) EXPECT_EQ(GetDistanceToExit(path, {Fp(c.x), Fp(c.y)}), c.expected) << c.why;
}

}  // namespace
}  // namespace stage
