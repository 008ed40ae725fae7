/*
 * Checks the tile grid's geometry: mapping positions to tile indices and back, splitting a tile
 * into sectors, clipping a segment to a rectangle and following paths over tiles. The first tests
 * call a bare grid value directly, since this geometry needs no frame. The later ones use a
 * fixture that puts a small grid into a frame, because path questions are answered from lists in
 * the frame's heap. Rows run toward negative y from the grid's offset, and positions with positive
 * y are folded onto the same tiles.
 */
#include <gtest/gtest.h>

#include "simulation/core/Frame.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/targeting/GeneratedRecords.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

FixedPoint F(std::int64_t value) { return FixedPoint::FromInt(value); }
// value / 100, as fixed point.
FixedPoint C(std::int64_t hundredths) { return FixedPoint::FromRaw(hundredths * FixedPoint::One / 100); }
FixedVector2 V(std::int64_t x, std::int64_t y) { return {F(x), F(y)}; }

// Tiles are one unit wide with the top-left corner at the origin, so tile = row * columns +
// column. In a 10 by 4 grid, (3.5, -2.3) is column 3, row 2, tile 23. The heap lists stay unset,
// so a test that asks for tile types must fill them in.
GridManager MakeGrid(std::uint8_t columns, std::uint8_t rows) {
  GridManager grid{};
  grid.ColumnCount = columns;
  grid.RowCount = rows;
  grid.TileSize = F(1);
  grid.Offset = V(0, 0);
  return grid;
}

struct TileCase {
  FixedPoint x;
  FixedPoint y;
  bool found;
  std::uint16_t tile;
};

TEST(GridTileTest, LookUpToleratesATwentiethOfATileAtTheOuterEdges) {
  const GridManager grid = MakeGrid(10, 4);
  const TileCase cases[] = {
      {C(1004), C(-50), true, 9},    // past the right edge, within tolerance
      {C(1006), C(-50), false, 0},   // beyond it
      {C(-4), C(-50), true, 0},      // left edge
      {C(-6), C(-50), false, 0},
      {C(50), C(-404), true, 30},    // below the last row
      {C(50), C(-406), false, 0},
      {C(50), C(4), true, 0},        // folded: y = -0.04, above row 0
      {C(350), C(-230), true, 23},
      {C(350), C(230), true, 23},    // player 1's board folds onto the same tile
  };
  for (const auto& c : cases) {
    // Starting from 77, an index outside this 40-tile grid, shows that the lookup writes its
    // output in both outcomes: a miss must turn it into 0.
    std::uint16_t tile = 77;
    EXPECT_EQ(grid.TryGetClosestTile({c.x, c.y}, tile), c.found) << c.x.Raw << "," << c.y.Raw;
    EXPECT_EQ(tile, c.tile) << c.x.Raw << "," << c.y.Raw;
  }
}

TEST(GridTileTest, ClosestTileClampsFarPositionsIntoTheGrid) {
  const GridManager grid = MakeGrid(10, 4);
  // Nothing is rejected here: column and row are clamped separately. (-50, -50) gives column 0 and
  // row 3, so 3 * 10 + 0 = 30; (50, -50) gives column 9 in the same row, 39.
  EXPECT_EQ(grid.GetClosestTile(V(-50, -50)), 30);
  EXPECT_EQ(grid.GetClosestTile(V(50, -50)), 39);
  EXPECT_EQ(grid.GetClosestTile(V(50, 0)), 9);
  EXPECT_EQ(grid.GetClosestTile(V(-50, 0)), 0);
  EXPECT_EQ(grid.GetClosestTile({C(350), C(-230)}), 23);
}

TEST(GridTileTest, TileCentresSectorsAndSquares) {
  GridManager grid = MakeGrid(10, 4);
  // A size other than 1 and a shifted offset expose a formula that forgets either. Column 2 starts
  // at -6 + 2 * 3 = 0 and row 1 has its top at 2 - 3 = -1, so the centre is (1.5, -2.5).
  grid.TileSize = F(3);
  grid.Offset = V(-6, 2);
  // Tile 12: column 2, row 1.
  const FixedVector2 centre{F(-6) + F(6) + FixedPoint::FromRaw(3 * FixedPoint::One / 2), F(2) - F(3) - C(150)};
  EXPECT_EQ(grid.GetTilePosition(12), centre);
  // The four side positions lie a third of the tile size from the centre, so exactly 1 with tiles
  // of 3.
  EXPECT_EQ(grid.GetTilePosition(12, AITileDirection::Up), (FixedVector2{centre.X, centre.Y + F(1)}));
  EXPECT_EQ(grid.GetTilePosition(12, AITileDirection::Down), (FixedVector2{centre.X, centre.Y - F(1)}));
  EXPECT_EQ(grid.GetTilePosition(12, AITileDirection::Left), (FixedVector2{centre.X - F(1), centre.Y}));
  EXPECT_EQ(grid.GetTilePosition(12, AITileDirection::Right), (FixedVector2{centre.X + F(1), centre.Y}));
  EXPECT_EQ(grid.GetTilePosition(12, AITileDirection::Center), centre);
  FixedPoint xMin, xMax, yMin, yMax;
  grid.GetTileCoordinates(12, xMin, xMax, yMin, yMax);
  EXPECT_EQ(xMin, F(0));
  EXPECT_EQ(xMax, F(3));
  EXPECT_EQ(yMin, F(-4));
  EXPECT_EQ(yMax, F(-1));
}

// The offset is measured from the tile's centre; with tiles of size 1, a dx of 40 is 0.4 of a
// tile, close to the edge at 0.5. The open mask limits which sides may be returned.
struct SectorCase {
  const char* why;
  AITileDirection open;
  std::int64_t dx;  // hundredths
  std::int64_t dy;
  AITileDirection expected;
};

// With all sides open the result is not symmetrical: below and right of the centre only the
// vertical offset can win, while up-right the larger one does. (0.50, -0.10) therefore gives
// Center, but (0.50, 0.10) gives Right.
TEST(GridTileTest, SectorsFollowTheOpenDirections) {
  const GridManager grid = MakeGrid(4, 4);
  const FixedVector2 centre = grid.GetTilePosition(5);
  constexpr auto all = static_cast<AITileDirection>(2 | 4 | 8 | 16);
  const SectorCase cases[] = {
      {"down-right quadrant takes only the vertical side", all, 40, -50, AITileDirection::Down},
      {"down-right: the horizontal side never wins", all, 50, -10, AITileDirection::Center},
      {"up-right: the larger offset wins", all, 50, 10, AITileDirection::Right},
      {"up-right: vertical larger", all, 10, 40, AITileDirection::Up},
      {"down-left: horizontal larger", all, -40, -10, AITileDirection::Left},
      {"inside the centre band", all, 10, -10, AITileDirection::Center},
      {"only Right open", AITileDirection::Right, 50, -50, AITileDirection::Right},
      {"only Right open, on the left", AITileDirection::Right, -50, -10, AITileDirection::Center},
      {"only Up open", AITileDirection::Up, 45, 30, AITileDirection::Up},
      {"nothing open", AITileDirection::None, 45, 30, AITileDirection::Center},
  };
  for (const auto& c : cases) {
    const FixedVector2 p{centre.X + C(c.dx), centre.Y + C(c.dy)};
    EXPECT_EQ(grid.GetPathTileSection(c.open, p, centre), c.expected) << c.why;
  }
  EXPECT_EQ(grid.GetTileSection({centre.X + C(40), centre.Y - C(50)}, centre), AITileDirection::Down);
  // A position on player 1's board is folded first.
  EXPECT_EQ(grid.GetTileSection({centre.X + C(40), -(centre.Y - C(50))}, centre), AITileDirection::Down);
  AITileDirection section = AITileDirection::None;
  EXPECT_EQ(grid.GetClosestTileSector({centre.X + C(10), centre.Y + C(40)}, all, section), 5);
  EXPECT_EQ(section, AITileDirection::Up);
}

TEST(GridClippingTest, LiangBarskyClipsBySide) {
  FixedVector2 p1, p2;
  // Both sides start as Center, so the None expected for a segment that crosses no edge has to be
  // written by the call.
  AITileDirection first = AITileDirection::Center;
  AITileDirection second = AITileDirection::Center;
  // Wholly inside.
  EXPECT_TRUE(GridManager::GetIntersectionWithRectangle(C(20), C(20), C(80), C(70), F(0), F(0), F(1), F(1), p1, p2,
                                                        first, second));
  EXPECT_EQ(p1, (FixedVector2{C(20), C(20)}));
  EXPECT_EQ(p2, (FixedVector2{C(80), C(70)}));
  EXPECT_EQ(first, AITileDirection::None);
  EXPECT_EQ(second, AITileDirection::None);
  // Crosses from the left edge out through the right edge.
  EXPECT_TRUE(
      GridManager::GetIntersectionWithRectangle(F(-1), C(50), F(3), C(50), F(0), F(0), F(1), F(1), p1, p2, first, second));
  // The segment runs from x = -1 to 3, so it meets x = 0 a quarter of the way along and x = 1
  // halfway. p1 is the entry and p2 the exit, with their sides in the same order.
  EXPECT_EQ(p1, (FixedVector2{F(0), C(50)}));
  EXPECT_EQ(p2, (FixedVector2{F(1), C(50)}));
  EXPECT_EQ(first, AITileDirection::Left);
  EXPECT_EQ(second, AITileDirection::Right);
  // Starts inside, leaves through the bottom.
  EXPECT_TRUE(
      GridManager::GetIntersectionWithRectangle(C(50), C(50), C(50), F(-1), F(0), F(0), F(1), F(1), p1, p2, first, second));
  EXPECT_EQ(p2, (FixedVector2{C(50), F(0)}));
  EXPECT_EQ(first, AITileDirection::None);
  EXPECT_EQ(second, AITileDirection::Down);
  // Enters from above, ends inside.
  EXPECT_TRUE(
      GridManager::GetIntersectionWithRectangle(C(50), C(150), C(50), C(50), F(0), F(0), F(1), F(1), p1, p2, first, second));
  EXPECT_EQ(p1, (FixedVector2{C(50), F(1)}));
  EXPECT_EQ(first, AITileDirection::Up);
  EXPECT_EQ(second, AITileDirection::None);
  // Parallel to an edge and outside it.
  EXPECT_FALSE(
      GridManager::GetIntersectionWithRectangle(F(-1), F(2), F(3), F(2), F(0), F(0), F(1), F(1), p1, p2, first, second));
  EXPECT_EQ(p1, FixedVector2::Zero());
  EXPECT_EQ(p2, FixedVector2::Zero());
  // Diagonal miss past a corner: t0 > t1.
  EXPECT_FALSE(
      GridManager::GetIntersectionWithRectangle(F(2), F(0), F(3), F(-1), F(0), F(0), F(1), F(1), p1, p2, first, second));
  EXPECT_EQ(p2, FixedVector2::Zero());
}

// A 4x2 grid whose top row is a path; one authored path runs along it.
class GridFrameTest : public ::testing::Test {
 protected:
  GridFrameTest() : context_(RuntimeConfig{}, {}, 60), frame_(context_) {
    const EntityHandle entity = frame_.Entities().Create();
    GridManager& grid = frame_.Entities().AddOrGet<GridManager>(entity);
    // This assignment replaces the whole record, so the list handles must be stored after it. The
    // tile centres also need the column count, tile size and offset set here.
    grid = MakeGrid(4, 2);
    grid.TileTypes = frame_.Heap().AllocateList<TileType>(8);
    grid.Tiles = frame_.Heap().AllocateList<FixedVector2>(8);
    auto types = frame_.Heap().ResolveList(grid.TileTypes);
    auto tiles = frame_.Heap().ResolveList(grid.Tiles);
    for (std::uint16_t t = 0; t < 8; ++t) {
      types.Add(t < 4 ? TileType::Path : TileType::Passable);
      tiles.Add(grid.GetTilePosition(t));
    }
    // Two is a starting size: one test adds three nodes and relies on the list growing.
    path_.PathNodes = frame_.Heap().AllocateList<EntityHandle>(2);
  }

  // A path refers to its nodes as entities, so each point needs an entity with a transform. Nodes
  // are appended, which makes the order of calls the order of the path.
  void AddNode(FixedPoint x, FixedPoint y) {
    const EntityHandle node = frame_.Entities().Create();
    frame_.Entities().AddOrGet<VeyTransform>(node).Position = {x, y, FixedPoint::Zero()};
    frame_.Heap().ResolveList(path_.PathNodes).Add(node);
  }

  GridManager& Grid() { return *GridManager::Instance(frame_); }

  // Members are built in the order declared here, and the frame takes the context, so context_ has
  // to stay above frame_.
  SimulationContext context_;
  Frame frame_;
  PathInstance path_{};
};

TEST_F(GridFrameTest, PathTilesAndPositions) {
  EXPECT_TRUE(Grid().IsTileInPath(frame_, 2));
  EXPECT_FALSE(Grid().IsTileInPath(frame_, 6));
  // Index 200 lies past the 8 tiles; it must give false rather than read outside the list.
  EXPECT_FALSE(Grid().IsTileInPath(frame_, 200));
  EXPECT_TRUE(Grid().IsPositionInPath(frame_, {C(250), C(-50)}));
  EXPECT_TRUE(Grid().IsPositionInPath(frame_, {C(250), C(50)}));
  EXPECT_FALSE(Grid().IsPositionInPath(frame_, {C(250), C(-150)}));
  EXPECT_FALSE(Grid().IsPositionInPath(frame_, {C(450), C(-50)}));
}

TEST_F(GridFrameTest, CollectedTilesLeaveOutTheLastTileAndAlignColumnsFirst) {
  const auto result = frame_.Heap().AllocateList<FixedVector3>(4);
  AddNode(C(50), C(-50));
  AddNode(C(60), C(-40));  // same tile: adds nothing
  AddNode(C(350), C(-150));
  Grid().CollectTilesFromPath(frame_, lockstep::PlayerIndex::FromIndex(1), path_, result);
  const auto tiles = frame_.Heap().ResolveList(result);
  // Columns first along row 0, then down one row; tile 7 is the last node's and is left out.
  const std::uint16_t expected[] = {0, 1, 2, 3};
  ASSERT_EQ(tiles.Count(), 4);
  for (int i = 0; i < 4; ++i) {
    const FixedVector2 c = Grid().GetTilePosition(expected[i]);
    EXPECT_EQ(tiles[i], (FixedVector3{c.X, c.Y, FixedPoint::Zero()}));
  }
  // Player 0's units walk the mirrored board.
  Grid().CollectTilesFromPath(frame_, lockstep::PlayerIndex::FromIndex(0), path_, result);
  // Still 4 and not 8: the call replaces the contents of the result list instead of adding to
  // them. Tile 0's centre (0.5, -0.5) comes out with y negated.
  ASSERT_EQ(tiles.Count(), 4);
  EXPECT_EQ(tiles[0], (FixedVector3{C(50), C(50), FixedPoint::Zero()}));
}

TEST_F(GridFrameTest, FurthestPathPositionStopsWhereThePathEnds) {
  FixedVector2 target;
  std::uint16_t toTile = 0;
  // Target on a path tile: taken as is.
  EXPECT_TRUE(Grid().GetFurthestPathPositionInSegment(frame_, {C(50), C(-50)}, {C(350), C(-50)}, target, toTile,
                                                      false));
  EXPECT_EQ(target, (FixedVector2{C(350), C(-50)}));
  EXPECT_EQ(toTile, 3);
  // Dragging down off the path: stops at the bottom of the path row.
  EXPECT_TRUE(Grid().GetFurthestPathPositionInSegment(frame_, {C(150), C(-50)}, {C(150), C(-180)}, target, toTile,
                                                      false));
  // The drag crosses from tile 1 into tile 5, which is only passable. The position is cut at the
  // edge between them, y = -1, and the tile reported is still 1, the last one on the path.
  EXPECT_EQ(target, (FixedVector2{C(150), F(-1)}));
  EXPECT_EQ(toTile, 1);
  // Out of path allowed: the target is kept.
  EXPECT_TRUE(Grid().GetFurthestPathPositionInSegment(frame_, {C(150), C(-50)}, {C(150), C(-180)}, target, toTile,
                                                      true));
  EXPECT_EQ(target, (FixedVector2{C(150), C(-180)}));
  // From and to in the same passable tile: stays at from, which is off the path.
  EXPECT_FALSE(Grid().GetFurthestPathPositionInSegment(frame_, {C(120), C(-150)}, {C(180), C(-170)}, target, toTile,
                                                       false));
  // The return value tells whether the resulting position is on a path; even when it is false,
  // target is written.
  EXPECT_EQ(target, (FixedVector2{C(120), C(-150)}));
}

}  // namespace
}  // namespace sim
