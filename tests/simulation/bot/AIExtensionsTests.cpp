/*
 * Pins down the bot's tile arithmetic: steps between tile sections, the weights derived from those
 * steps, and the scaling of wave demand values. The distance and weight tests need a frame holding
 * a grid, which the fixture sets up; the other two work on plain structs. Weights are compared as
 * raw fixed-point values, where 65536 is one, so that rounding is checked exactly.
 */
#include <gtest/gtest.h>

#include "simulation/bot/AIExtensions.h"
#include "tests/simulation/bot/BotFixture.h"

namespace sim::bottest {
namespace {

using D = AITileDirection;

// A 6-column board grid.
struct Grid : BotFixture {
  // Tiles are numbered row by row from 0 to 47, so with 6 columns tile 14 is row 2, column 2, and
  // tile 20 lies one row on. The column count is what turns an index into a position.
  Grid() {
    Start("");
    GridManager grid{};
    grid.ColumnCount = 6;
    grid.RowCount = 8;
    F().Entities().Set(F().Entities().Create(), grid);
  }
};

struct DistanceCase {
  const char* why;
  std::uint16_t sourceTile;
  D sourceSection;
  std::uint16_t targetTile;
  D targetSection;
  std::uint16_t steps;
};

// The Center to Center cases fit 3 x tiles - 1 on each axis: one column gives 2, three give 8, and
// two rows plus one column give 5 + 2 = 7.
TEST(AIExtensions, SectionStepsBetweenTiles) {
  Grid grid;
  const std::vector<DistanceCase> cases = {
      {"same tile, Center to Up", 14, D::Center, 14, D::Up, 1},
      {"same tile, Down to Up", 14, D::Down, 14, D::Up, 2},
      {"same tile, Up to Up", 14, D::Up, 14, D::Up, 0},
      {"neighbours in a row, Center to Center", 14, D::Center, 15, D::Center, 2},
      {"three columns apart, Center to Center", 12, D::Center, 15, D::Center, 8},
      {"neighbours, Center to the second's Right", 14, D::Center, 15, D::Right, 4},
      {"neighbours leftward, Left to Right: facing, yet opposite sections", 15, D::Left, 14, D::Right, 2},
      {"one row down, Up to Down", 14, D::Up, 20, D::Down, 2},
      {"two rows up and a column left, Center to Center", 20, D::Center, 7, D::Center, 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AIExtensions::GetDistanceBetweenTileSections(grid.F(), c.sourceTile, c.sourceSection, c.targetTile,
                                                           c.targetSection),
              c.steps)
        << c.why;
  }
}

TEST(AIExtensions, TheHighestWeightCountsOnlyEnabledSectionsAndKeepsTheEarlierOnATie) {
  AITileData tile{};
  tile.EnabledDirections = static_cast<D>(static_cast<int>(D::Center) | static_cast<int>(D::Up) | static_cast<int>(D::Left));
  tile.CenterWeight = Raw(100);
  tile.UpWeight = Raw(100);
  tile.DownWeight = Raw(900);  // not enabled
  tile.LeftWeight = Raw(50);
  D section = D::None;
  // Down has the largest weight but is disabled, so the result is 100, shared by Center and Up,
  // and Center wins the tie.
  EXPECT_EQ(AIExtensions::GetHighestWeightInTile(tile, section).Raw, 100);
  EXPECT_EQ(section, D::Center);
  tile.LeftWeight = Raw(101);
  EXPECT_EQ(AIExtensions::GetHighestWeightInTile(tile, section).Raw, 101);
  EXPECT_EQ(section, D::Left);
}

TEST(AIExtensions, DistanceWeightsFallWithStepsButNotBelowTheFloor) {
  Grid grid;
  auto map = grid.F().Heap().AllocateDictionary<std::uint16_t, AITileData>(2);
  AITileData near{};
  near.EnabledDirections = static_cast<D>(static_cast<int>(D::Center) | static_cast<int>(D::Right));
  near.UpWeight = Raw(7);  // disabled: kept
  AITileData far = near;
  grid.F().Heap().ResolveDictionary(map).Set(15, near);
  grid.F().Heap().ResolveDictionary(map).Set(47, far);
  // Starts at one and takes off 6553 per step. Tile 15 is 2 steps away at its Center and 4 at its
  // Right, as in the distance table; tile 47 is so far off that the subtraction would pass below
  // zero.
  AIExtensions::SetDistanceWeight(map, grid.F(), 14, D::Center, FixedPoint::OneValue(), Raw(6553));
  // The weights change in the dictionary's entries, not in the local structs, so they have to be
  // read back.
  const auto tiles = grid.F().Heap().ResolveDictionary(map);
  AITileData out{};
  ASSERT_TRUE(tiles.TryGet(15, out));
  EXPECT_EQ(out.CenterWeight.Raw, 65536 - 2 * 6553);
  EXPECT_EQ(out.RightWeight.Raw, 65536 - 4 * 6553);
  EXPECT_EQ(out.UpWeight.Raw, 7);
  ASSERT_TRUE(tiles.TryGet(47, out));
  EXPECT_EQ(out.CenterWeight.Raw, AIExtensions::WeightFloorRaw);
}

TEST(AIExtensions, DemandValuesNormaliseAndNegativesShrink) {
  AIPathWaveData data{};
  data.GroundValue = FixedPoint::FromInt(3);
  data.Swarm = FixedPoint::FromInt(-1);
  data.FlyingArmorValue = FixedPoint::FromInt(5);
  EXPECT_EQ(AIExtensions::GetMaximum(data).Raw, 5 * 65536);
  const AIPathWaveData half = AIExtensions::Normalize(data, FixedPoint::FromInt(2));
  EXPECT_EQ(half.GroundValue.Raw, 98304);
  // Halving gives -0.5, raw -32768; times 3275 / 65536 that is -1637.5. Rounding toward zero would
  // give -1637 instead.
  EXPECT_EQ(half.Swarm.Raw, -1638) << "-0.5 x raw 3275, rounded down";
  // A maximum of zero yields zeros, not a division by zero.
  const AIPathWaveData none = AIExtensions::Normalize(data, FixedPoint::Zero());
  EXPECT_EQ(none.GroundValue.Raw, 0);
  AIPathWaveData copy{};
  FixedPoint maximum{};
  // Prepare copies the values unscaled and reports their maximum separately.
  AIExtensions::Prepare(data, copy, maximum);
  EXPECT_EQ(copy.Swarm, data.Swarm);
  EXPECT_EQ(maximum.Raw, 5 * 65536);
}

}  // namespace
}  // namespace sim::bottest
