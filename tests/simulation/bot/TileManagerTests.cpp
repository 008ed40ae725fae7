/*
 * Checks the bot's tile lookup and the tower numbers per level that feed its supply. Tiles builds
 * a frame with one grid and one tile manager, and the lookup tests then reach that manager through
 * AITileManager::Instance. The tower tests need no frame: Level gives each field its own raw
 * value, so a swapped field shows up in the result.
 */
#include <gtest/gtest.h>

#include "tests/simulation/bot/BotFixture.h"

namespace sim::bottest {
namespace {

using D = AITileDirection;

// A grid of unit tiles from x = 0, rows going down from y = 0, and a tile manager holding `set`.
struct Tiles : BotFixture {
  Tiles(std::uint8_t columns, std::uint8_t rows, const std::vector<std::uint16_t>& set) {
    Start("");
    GridManager grid{};
    grid.ColumnCount = columns;
    grid.RowCount = rows;
    grid.TileSize = FixedPoint::OneValue();
    F().Entities().Set(F().Entities().Create(), grid);
    AITileManager manager{};
    manager.TileData = F().Heap().AllocateDictionary<std::uint16_t, AITileDirection>(8);
    for (std::uint16_t tile : set) F().Heap().ResolveDictionary(manager.TileData).Set(tile, D::Center);
    F().Entities().Set(F().Entities().Create(), manager);
  }
  // Inside the tile at (column, row), offset from its centre by (dx, dy) in hundredths of a tile.
  static lockstep::FixedVector2 At(int column, int row, int dx = 0, int dy = 0) {
    // Rows go down, so y is negative: At(3, 2, -40, 0) is x = 3.1, y = -2.5, which on a grid of 6
    // columns is tile 2 x 6 + 3 = 15. A positive dy moves up, toward row 0.
    return {FixedPoint::FromRatio(100 * column + 50 + dx, 100), FixedPoint::FromRatio(-(100 * row + 50) + dy, 100)};
  }
};

struct ClosestCase {
  const char* why;
  std::uint8_t columns;
  std::vector<std::uint16_t> set;
  lockstep::FixedVector2 position;
  bool found;
  std::uint16_t tile;
  std::size_t errors;
};

TEST(AITileManager, TheClosestSetTileIsTheOneUnderThePositionElseAWalkTowardItsSector) {
  // From tile 15 the left walk passes 14 and 13 before it meets 12, and the up walk passes 9
  // before 3. In the last case tile 0 is 55 steps away from tile 55, so the walk gives up first
  // and logs one error.
  const std::vector<ClosestCase> cases = {
      {"the tile under the position is in the set", 6, {14}, Tiles::At(2, 2, 30, 0), true, 14, 0},
      {"a centre sector outside the set", 6, {12}, Tiles::At(3, 2), false, 0, 0},
      {"left sector: walks left to a set tile", 6, {12}, Tiles::At(3, 2, -40, 0), true, 12, 0},
      {"left sector: the grid's first column ends the walk", 6, {}, Tiles::At(3, 2, -40, 0), false, 0, 0},
      {"up sector: walks up a column", 6, {3}, Tiles::At(3, 2, 0, 40), true, 3, 0},
      {"off the grid", 6, {14}, Tiles::At(9, 2), false, 0, 0},
      {"fifty tiles without a set tile", 60, {0}, Tiles::At(55, 0, -40, 0), false, 0, 1},
  };
  for (const auto& c : cases) {
    Tiles tiles(c.columns, 8, c.set);
    // 99 is no case's expected tile, so the cases that find nothing also prove that the output is
    // set to 0 on failure.
    std::uint16_t tile = 99;
    lockstep::LogCapture capture;
    EXPECT_EQ(AITileManager::Instance(tiles.F())->TryGetClosestTileInPath(tiles.F(), c.position, tile), c.found) << c.why;
    EXPECT_EQ(tile, c.tile) << c.why;
    ASSERT_EQ(capture.Lines().size(), c.errors) << c.why;
    if (c.errors != 0) {
      EXPECT_EQ(capture.Lines()[0].Text, "TryGetClosestTileInPath MAX LOOPS");
    }
  }
}

TEST(AITileManager, DirectionsOfTilesOutsideTheSetAreNone) {
  Tiles tiles(6, 8, {14});
  const auto& manager = *AITileManager::Instance(tiles.F());
  EXPECT_EQ(manager.GetTileDirections(tiles.F(), 14), D::Center);
  EXPECT_EQ(manager.GetTileDirections(tiles.F(), 15), D::None);
}

AITowerLevelData Level(std::int64_t base) {
  // Flying physical damage lies above flying magic damage, but ground physical lies below ground
  // magic. A maximum of the two therefore has to pick a different kind for each target.
  AITowerLevelData level{};
  level.Attack = Raw(base);
  level.CoverageMultiplier = Raw(base + 1);
  level.FlyingMagicDamage = Raw(base + 2);
  level.FlyingPhysicalDamage = Raw(base + 3);
  level.GroundMagicDamage = Raw(base + 5);
  level.GroundPhysicalDamage = Raw(base + 4);
  level.SwarmDefense = Raw(base + 6);
  return level;
}

TEST(AITowerData, LevelsOutsideOneToThreeGiveTheFirst) {
  AITowerData tower{};
  tower.Level1 = Level(65536);
  tower.Level2 = Level(2 * 65536);
  tower.Level3 = Level(3 * 65536);
  for (std::uint8_t level : {0, 1, 4}) EXPECT_EQ(tower.GetLevelData(level).Attack.Raw, 65536) << int{level};
  EXPECT_EQ(tower.GetLevelData(2).Attack.Raw, 2 * 65536);
  EXPECT_EQ(tower.GetLevelData(3).Attack.Raw, 3 * 65536);
}

TEST(AITowerLevelData, SupplyMapsMagicToArmourAndPhysicalToMagicResistance) {
  const AITowerLevelData level = Level(65536);
  // The factor of one half halves each raw value and drops the odd bit: 65539 / 2 gives 32769.
  // FlyingValue and GroundValue come from the larger damage of their pair, 65539 and 65541.
  const AIPathWaveData supply = level.ToSupplyAtPath(FixedPoint::OneValue(), FixedPoint::Half());
  EXPECT_EQ(supply.FlyingArmorValue.Raw, (65536 + 2) / 2);
  EXPECT_EQ(supply.FlyingMagicResistanceValue.Raw, (65536 + 3) / 2);
  EXPECT_EQ(supply.FlyingValue.Raw, (65536 + 3) / 2);
  EXPECT_EQ(supply.GroundArmorValue.Raw, (65536 + 5) / 2);
  EXPECT_EQ(supply.GroundMagicResistanceValue.Raw, (65536 + 4) / 2);
  EXPECT_EQ(supply.GroundValue.Raw, (65536 + 5) / 2);
  EXPECT_EQ(supply.Swarm.Raw, (65536 + 6) / 2);
  // A zero first factor wipes out the whole supply, even with a full second one.
  const AIPathWaveData none = level.ToSupplyAtPath(FixedPoint::Zero(), FixedPoint::OneValue());
  for (FixedPoint value : {none.FlyingArmorValue, none.FlyingMagicResistanceValue, none.FlyingValue, none.GroundArmorValue,
                           none.GroundMagicResistanceValue, none.GroundValue, none.Swarm}) {
    EXPECT_EQ(value.Raw, 0);
  }
  EXPECT_TRUE(level.IsOpponentAttack());
  EXPECT_EQ(level.GetGroundDamage().Raw, 65536 + 5);
  EXPECT_EQ(level.GetFlyingDamage().Raw, 65536 + 3);

  const AITowerLevelData doubled = level * FixedPoint::FromInt(2);
  EXPECT_EQ(doubled.Attack.Raw, 2 * 65536);
  EXPECT_EQ(doubled.SwarmDefense.Raw, 2 * (65536 + 6));
  EXPECT_EQ(doubled.CoverageMultiplier.Raw, 65536 + 1) << "coverage is not scaled";
}

}  // namespace
}  // namespace sim::bottest
