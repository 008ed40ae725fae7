/*
 * Checks the geometry of two boards that mirror each other across y = 0, and the neighbour lookup
 * on a tile grid. Table rows run one position through the mirroring functions for both players. A
 * fixture with five nodes then covers index clamping and offsets, and the grid test walks the
 * edges of an 8 by 3 grid.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/core/Frame.h"
#include "simulation/units/BoardGeometry.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

const PlayerIndex Player0 = PlayerIndex::FromIndex(0);
const PlayerIndex Player1 = PlayerIndex::FromIndex(1);

FixedVector2 V(std::int64_t x, std::int64_t y) { return {FixedPoint::FromInt(x), FixedPoint::FromInt(y)}; }

// The border is exact, with no tolerance: y = 0 belongs to Player1, and the smallest positive
// step, raw 1, already belongs to Player0.
TEST(PathsUtilsTest, PathPlayerSplitsTheBoardsAtRawZero) {
  EXPECT_EQ(PathsUtils::GetPathPlayer(V(3, 0)), Player1);
  EXPECT_EQ(PathsUtils::GetPathPlayer(V(3, -4)), Player1);
  EXPECT_EQ(PathsUtils::GetPathPlayer({FixedPoint::FromInt(3), FixedPoint::FromRaw(1)}), Player0);
  EXPECT_EQ(PathsUtils::GetPathPlayer({FixedPoint::FromInt(3), FixedPoint::FromRaw(7)}), Player0);  // ~0.0001
}

struct MirrorCase {
  FixedVector2 in;
  FixedVector2 folded;
  FixedVector2 forPlayer0;
  FixedVector2 forPlayer1;
};

// Folding turns y into -|y|, and TransformPosition negates y for Player0 alone, so applying it
// twice gives the input back. InvertYForPlayer negates y when the given index is the player's own;
// -1 matches neither and changes nothing.
TEST(PathsUtilsTest, MirroringTablesForBothPlayers) {
  const MirrorCase cases[] = {
      {V(2, 5), V(2, -5), V(2, -5), V(2, 5)},
      {V(2, -5), V(2, -5), V(2, 5), V(2, -5)},
      {V(2, 0), V(2, 0), V(2, 0), V(2, 0)},
      {V(-7, 3), V(-7, -3), V(-7, -3), V(-7, 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PathsUtils::ToPlayer0Position(c.in), c.folded);
    EXPECT_EQ(PathsUtils::TransformPosition(Player0, c.in), c.forPlayer0);
    EXPECT_EQ(PathsUtils::TransformPosition(Player1, c.in), c.forPlayer1);
    for (const PlayerIndex player : {Player0, Player1}) {
      EXPECT_EQ(PathsUtils::TransformPosition(player, PathsUtils::TransformPosition(player, c.in)), c.in);
    }
    EXPECT_EQ(PathsUtils::InvertYForPlayer(Player0, 0, c.in), c.forPlayer0);
    EXPECT_EQ(PathsUtils::InvertYForPlayer(Player1, 1, c.in), c.forPlayer0);
    EXPECT_EQ(PathsUtils::InvertYForPlayer(Player1, 0, c.in), c.in);
    EXPECT_EQ(PathsUtils::InvertYForPlayer(Player0, -1, c.in), c.in);
  }
}

class NodePositionTest : public ::testing::Test {
 protected:
  NodePositionTest() : context_(RuntimeConfig{}, {}, 60), frame_(context_) {
    nodes_ = frame_.Heap().AllocateList<EntityHandle>(5);
    auto list = frame_.Heap().ResolveList(nodes_);
    for (int i = 0; i < 5; ++i) {
      const EntityHandle node = frame_.Entities().Create();
      // Nodes lie at (1, -4) to (5, -4). The z of 9 must not turn up in the two-dimensional
      // results.
      frame_.Entities().AddOrGet<VeyTransform>(node).Position = {FixedPoint::FromInt(1 + i), FixedPoint::FromInt(-4),
                                                                 FixedPoint::FromInt(9)};
      list.Add(node);
    }
  }

  SimulationContext context_;
  Frame frame_;
  lockstep::ListPtr<EntityHandle> nodes_;
};

// Node 0 at (1, -4) plus the offset (0, 1) is (1, -3), mirrored to (1, 3) for Player0. Mirroring
// first would give (1, 5).
TEST_F(NodePositionTest, IndicesAreClampedAndTheOffsetIsAuthored) {
  const auto list = frame_.Heap().ResolveList(nodes_);
  EXPECT_EQ(PathsUtils::GetValidIndex(list, -3), 0);
  EXPECT_EQ(PathsUtils::GetValidIndex(list, 99), 4);
  EXPECT_EQ(PathsUtils::GetValidIndex(list, 2), 2);
  EXPECT_EQ(PathsUtils::GetNodePosition(frame_, nodes_, -3), V(1, -4));
  EXPECT_EQ(PathsUtils::GetNodePosition(frame_, nodes_, 99), V(5, -4));
  // Offset is added before the mirroring.
  EXPECT_EQ(PathsUtils::GetNodePosition(frame_, Player0, nodes_, 0, V(0, 1)), V(1, 3));
  EXPECT_EQ(PathsUtils::GetNodePosition(frame_, Player1, nodes_, 0, V(0, 1)), V(1, -3));
}

TEST(GridUtilsTest, NeighboursStopAtTheEdges) {
  // Starts at a nonzero value so that a failed lookup can be seen to write 0.
  std::uint16_t n = 7;
  // 8 columns, 3 rows.
  EXPECT_FALSE(GridUtils::TryGetTileAbove(3, 8, n));
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(GridUtils::TryGetTileAbove(11, 8, n));
  EXPECT_EQ(n, 3);
  // Tiles are numbered row by row, so 16 to 23 are the last of three rows and have nothing below,
  // while 15 leads to 15 + 8 = 23.
  for (std::uint16_t tile = 16; tile < 24; ++tile) {
    n = 5;
    EXPECT_FALSE(GridUtils::TryGetTileBelow(tile, 8, 3, n));
    EXPECT_EQ(n, 0);
  }
  EXPECT_TRUE(GridUtils::TryGetTileBelow(15, 8, 3, n));
  EXPECT_EQ(n, 23);
  // Tile 8 opens the second row and 15 closes it, so a step sideways must not wrap to 7 or 16.
  EXPECT_FALSE(GridUtils::TryGetTileToLeft(8, 8, n));
  EXPECT_TRUE(GridUtils::TryGetTileToLeft(9, 8, n));
  EXPECT_EQ(n, 8);
  EXPECT_FALSE(GridUtils::TryGetTileToRight(15, 8, n));
  EXPECT_TRUE(GridUtils::TryGetTileToRight(14, 8, n));
  EXPECT_EQ(n, 15);
}

}  // namespace
}  // namespace sim
