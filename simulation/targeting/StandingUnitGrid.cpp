/*
 * Records which standing path followers occupy which fine cell of the board and answers lookups
 * against that record. Update scans the units into two temporary maps, then copies these into the
 * two maps that IsPositionOccupied reads. Both methods get their cell from TryGetClosestTile, so
 * writing and reading share one numbering. The tile size has to be set by Init, and the four maps
 * allocated, before an Update can record anything.
 */
#include "platform/lockstep/FixedMath.h"
#include "simulation/core/Constants.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/targeting/GeneratedRecords.h"
#include "simulation/targeting/MovementStep.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

namespace {

// floor(a / b) for positive b.
std::int64_t FloorDivide(FixedPoint a, FixedPoint b) { return (a / b).Raw >> FixedPoint::FractionalBits; }

}  // namespace

StandingUnitGridManager* RecordMethods<StandingUnitGridManager>::Instance(Frame& frame) {
  return frame.Entities().TryGetSingleton<StandingUnitGridManager>();
}

void RecordMethods<StandingUnitGridManager>::Init() {
  Self().TileSize = {Constants::StandingUnitTileSize, Constants::StandingUnitTileSize};
}

bool RecordMethods<StandingUnitGridManager>::TryGetClosestTile(Frame& frame, FixedVector2 worldPosition, std::uint16_t& tileIndex) const {
  const StandingUnitGridManager& self = Self();
  tileIndex = 0;
  const GridManager* grid = GridManager::Instance(frame);
  // A tile size of zero or less ends here, before it could become a divisor below.
  if (grid == nullptr || self.TileSize.X <= FixedPoint::Zero() || self.TileSize.Y <= FixedPoint::Zero()) return false;
  // Both halves share one cell numbering: Y = 3 and Y = -3 both fold to -3, so the index alone
  // does not tell the halves apart.
  const FixedVector2 folded{worldPosition.X, -lockstep::Abs(worldPosition.Y)};
  if (!grid->IsPositionInPath(frame, folded)) return false;
  const std::int64_t columns = FloorDivide(grid->TileSize * static_cast<std::int64_t>(grid->ColumnCount), self.TileSize.X);
  const std::int64_t rows = FloorDivide(grid->TileSize * static_cast<std::int64_t>(grid->RowCount), self.TileSize.Y);
  // Rows count downwards from Offset.Y. The shift in FloorDivide rounds down, so a quotient of
  // -0.5 gives -1 and is rejected below instead of landing in cell 0.
  const std::int64_t row = FloorDivide(grid->Offset.Y - folded.Y, self.TileSize.Y);
  const std::int64_t column = FloorDivide(folded.X - grid->Offset.X, self.TileSize.X);
  if (row < 0 || row >= rows || column < 0 || column >= columns) return false;
  // Cells are numbered row by row: with 36 columns, column 5 of row 2 is 5 + 36 * 2 = 77.
  tileIndex = static_cast<std::uint16_t>(column + columns * row);
  return true;
}

bool RecordMethods<StandingUnitGridManager>::IsPositionOccupied(Frame& frame, FixedVector2 worldPosition, EntityHandle& entity) const {
  entity = EntityHandle::None;
  std::uint16_t tile = 0;
  if (!TryGetClosestTile(frame, worldPosition, tile)) return false;
  // The sign of the unfolded Y picks the map; a Y of exactly 0 reads TilesPlayer0.
  const auto tiles = worldPosition.Y > FixedPoint::Zero() ? Self().TilesPlayer1 : Self().TilesPlayer0;
  lockstep::FrameDictionary<std::uint16_t, EntityHandle> map;
  EntityHandle occupant = EntityHandle::None;
  // The record can be older than the current tick, so an occupant that has been destroyed since
  // counts as none.
  if (!frame.Heap().TryResolve(tiles, map) || !map.TryGet(tile, occupant) || !frame.Entities().Exists(occupant)) return false;
  entity = occupant;
  return true;
}

void RecordMethods<StandingUnitGridManager>::Update(Frame& frame) {
  StandingUnitGridManager& self = Self();
  // Filling temporary maps first keeps the maps that lookups read at their previous result until
  // the whole scan is done.
  auto temp0 = frame.Heap().ResolveDictionary(self.TempTilesPlayer0);
  auto temp1 = frame.Heap().ResolveDictionary(self.TempTilesPlayer1);
  temp0.Clear();
  temp1.Clear();
  const PlayerIndex player0 = PlayerIndex::FromIndex(0);
  const PlayerIndex player1 = PlayerIndex::FromIndex(1);
  frame.Entities().ForEach<Unit, VeyTransform, Movement, FollowPath>(
      [&](EntityHandle entity, Unit& unit, VeyTransform& transform, Movement&, FollowPath& followPath) {
        if (!unit.IsActive() || MovementStep::IsMoving(frame, entity, unit, transform, followPath)) return;
        const FixedVector2 position{transform.Position.X, transform.Position.Y};
        std::uint16_t tile = 0;
        if (!TryGetClosestTile(frame, position, tile)) return;
        const PlayerIndex owner = EntityExtensions::Owner(entity, frame);
        if (position.Y > FixedPoint::Zero() && owner == player0) {
          temp1.Set(tile, entity);
        } else if (owner == player1) {
          temp0.Set(tile, entity);
        }
      });
  auto tiles0 = frame.Heap().ResolveDictionary(self.TilesPlayer0);
  auto tiles1 = frame.Heap().ResolveDictionary(self.TilesPlayer1);
  tiles0.Clear();
  tiles1.Clear();
  for (std::int32_t i = 0; i < temp0.Count(); ++i) tiles0.Set(temp0.EntryAt(i).Key, temp0.EntryAt(i).Value);
  for (std::int32_t i = 0; i < temp1.Count(); ++i) tiles1.Set(temp1.EntryAt(i).Key, temp1.EntryAt(i).Value);
}

}  // namespace sim
