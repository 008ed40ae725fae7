/*
 * Checks how board positions map to small grid cells and which standing unit a rebuild records for
 * a cell. The fixture owns a context with one grid system, a frame, and a board of two tiles that
 * is filled before the system's OnInit runs. Tests place units with Stand, run Update to rebuild
 * the records, and read them back through Occupant or straight from the dictionary in the frame
 * heap. Nothing is recorded until that Update has run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "simulation/core/Constants.h"
#include "simulation/core/Frame.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/targeting/StandingUnitGridManagerSystem.h"

namespace sim {
namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

// Writes board positions as whole hundredths: 150 gives 1.5 and -5 gives -0.05.
FixedPoint Hundredths(std::int64_t value) { return FixedPoint::FromRatio(value, 100); }

// A board of two unit tiles below y = 0: x 0..1 is path, x 1..2 passable. Cells: 12 × 6.
class StandingGridFixture : public ::testing::Test {
 protected:
  StandingGridFixture() {
    std::vector<SystemPtr> roots;
    auto system = std::make_unique<StandingUnitGridManagerSystem>();
    // The plain pointer is taken before the unique_ptr is moved into the roots. Afterwards the
    // local unique_ptr is empty, and this pointer is the fixture's way to call the system.
    system_ = system.get();
    roots.push_back(std::move(system));
    context_ = std::make_unique<SimulationContext>(RuntimeConfig{}, std::move(roots), 60, nullptr);
    frame_ = std::make_unique<Frame>(*context_);
    GridManager& grid = frame_->Entities().AddOrGet<GridManager>(frame_->Entities().Create());
    grid.ColumnCount = 2;
    grid.RowCount = 1;
    grid.TileSize = FixedPoint::OneValue();
    // One entry per tile, 2 columns times 1 row. The list is filled before OnInit, so the system
    // starts with the board in place.
    grid.TileTypes = frame_->Heap().AllocateList<TileType>(2);
    auto types = frame_->Heap().ResolveList(grid.TileTypes);
    types.Add(TileType::Path);
    types.Add(TileType::Passable);
    system_->OnInit(*frame_);
  }

  // Gives the unit the components of an idle, owned unit at that position. It is not in the grid
  // yet: a test has to run the system's Update first.
  EntityHandle Stand(PlayerIndex owner, FixedVector2 position) {
    const EntityHandle unit = frame_->Entities().Create();
    frame_->Entities().AddOrGet<Unit>(unit).State = UnitState::Idle;
    frame_->Entities().AddOrGet<Owner>(unit).Player = owner;
    frame_->Entities().AddOrGet<VeyTransform>(unit).Position = {position.X, position.Y, {}};
    frame_->Entities().AddOrGet<Movement>(unit).entity = unit;
    frame_->Entities().AddOrGet<FollowPath>(unit);  // disabled: standing
    return unit;
  }

  StandingUnitGridManager& Grid() { return *StandingUnitGridManager::Instance(*frame_); }

  // Drops the returned flag and hands back the entity, which starts as None. A position without a
  // reported occupant therefore reads as None.
  EntityHandle Occupant(FixedVector2 position) {
    EntityHandle entity = EntityHandle::None;
    (void)Grid().IsPositionOccupied(*frame_, position, entity);
    return entity;
  }

  StandingUnitGridManagerSystem* system_ = nullptr;
  std::unique_ptr<SimulationContext> context_;
  std::unique_ptr<Frame> frame_;
};

TEST_F(StandingGridFixture, CellsCoverOnlyPathTilesInsideTheGrid) {
  EXPECT_EQ(Grid().TileSize, (FixedVector2{Constants::StandingUnitTileSize, Constants::StandingUnitTileSize}));
  struct Case {
    FixedVector2 position;
    bool found;
    std::uint16_t tile;
  };
  // A cell index is the column plus 12 times the row: (0.5, -0.5) lies in column 3 and row 3, so
  // its index is 39. The same point above y = 0 gives the same index.
  for (const Case& c : {Case{{Hundredths(5), Hundredths(-5)}, true, 0},
                        Case{{Hundredths(50), Hundredths(-50)}, true, 3 + 12 * 3},
                        Case{{Hundredths(50), Hundredths(50)}, true, 3 + 12 * 3},  // folded
                        Case{{Hundredths(150), Hundredths(-50)}, false, 0},         // passable tile
                        Case{{Hundredths(50), Hundredths(-99)}, false, 0}}) {       // below the 6th cell row
    // Starts at a value that no case expects. The failing cases expect 0, so they also show that
    // the output is written when no tile is found.
    std::uint16_t tile = 77;
    EXPECT_EQ(Grid().TryGetClosestTile(*frame_, c.position, tile), c.found) << c.position.X.Raw << "," << c.position.Y.Raw;
    EXPECT_EQ(tile, c.tile);
  }
}

TEST_F(StandingGridFixture, RebuildRecordsTheLastStandingAttackerPerCell) {
  const FixedVector2 lower{Hundredths(50), Hundredths(-50)};
  const FixedVector2 upper{Hundredths(50), Hundredths(50)};
  (void)Stand(PlayerIndex::FromIndex(1), lower);
  // Stands on the same spot as the unit before it and has the same owner, so the record of the
  // cell has to name this later one.
  const EntityHandle second = Stand(PlayerIndex::FromIndex(1), lower);
  // Folds to the same cell index as the lower position, yet both occupants are expected below. The
  // two halves of the board therefore need separate records.
  const EntityHandle attacker0 = Stand(PlayerIndex::FromIndex(0), upper);
  (void)Stand(PlayerIndex::FromIndex(0), {Hundredths(20), Hundredths(-20)});  // its own half: never recorded

  // Guards the setup: the frame number has to be a multiple of RebuildInterval for the next Update
  // to be a rebuild.
  ASSERT_EQ(frame_->Number() % StandingUnitGridManagerSystem::RebuildInterval, 0);
  system_->Update(*frame_);
  EXPECT_EQ(Occupant(lower), second);
  EXPECT_EQ(Occupant(upper), attacker0);
  EXPECT_EQ(Occupant({Hundredths(20), Hundredths(-20)}), EntityHandle::None);
  EXPECT_EQ(Occupant({Hundredths(150), Hundredths(-50)}), EntityHandle::None);

  // The entry outlives its occupant, but a destroyed occupant is not reported.
  frame_->Entities().DestroyInstantly(second);
  EXPECT_EQ(Occupant(lower), EntityHandle::None);
  std::uint16_t tile = 0;
  ASSERT_TRUE(Grid().TryGetClosestTile(*frame_, lower, tile));
  EntityHandle recorded = EntityHandle::None;
  // Read directly, the dictionary still holds the destroyed unit, since no rebuild has run in
  // between. The unit belongs to player 1, although the dictionary is TilesPlayer0.
  EXPECT_TRUE(frame_->Heap().ResolveDictionary(Grid().TilesPlayer0).TryGet(tile, recorded));
  EXPECT_EQ(recorded, second);
}

}  // namespace
}  // namespace sim
