/*
 * Scores path tiles and per-path demand records for the bot in fixed-point numbers.
 * SetDistanceWeight spreads a weight outward from one tile section: it asks
 * GetDistanceBetweenTileSections for the step count to each enabled section and stores the result
 * in the tile map, and GetHighestWeightInTile picks the strongest section of one such tile. The
 * demand half stands apart: Prepare copies a record and finds its largest value, and Normalize
 * divides a record by a given number.
 */
#include "simulation/bot/AIExtensions.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"

namespace sim {

using lockstep::FixedPoint;
using D = AITileDirection;

namespace {

bool Enabled(const AITileData& tile, D section) {
  return (static_cast<std::int32_t>(tile.EnabledDirections) & static_cast<std::int32_t>(section)) != 0;
}

// Null stands for anything but a single section, such as a combination of flags. SetDistanceWeight
// dereferences the result unchecked, so each section it loops over must have a case here.
FixedPoint* WeightOf(AITileData& tile, D section) {
  switch (section) {
    case D::Center: return &tile.CenterWeight;
    case D::Up: return &tile.UpWeight;
    case D::Down: return &tile.DownWeight;
    case D::Left: return &tile.LeftWeight;
    case D::Right: return &tile.RightWeight;
    default: return nullptr;
  }
}

// Steps of `s` toward (`toward`), away from it (`away`, 2) or across the middle (1).
int Steps(D s, D toward, D away) { return s == toward ? 0 : s == away ? 2 : 1; }

struct Cell {
  int Row;
  int Column;
};

// Tiles are numbered row by row: with 10 columns, tile 23 is row 2, column 3.
Cell CellOf(Frame& frame, std::uint16_t tile) {
  const GridManager* grid = frame.Entities().TryGetSingleton<GridManager>();
  const int columns = grid != nullptr ? grid->ColumnCount : 0;
  // Without a grid every tile lies on one row.
  if (columns == 0) return {0, tile};
  return {tile / columns, tile % columns};
}

}  // namespace

FixedPoint AIExtensions::GetHighestWeightInTile(const AITileData& tile, AITileDirection& section) {
  FixedPoint best = tile.CenterWeight;
  section = D::Center;
  const std::array<std::pair<D, FixedPoint>, 4> others = {
      {{D::Up, tile.UpWeight}, {D::Down, tile.DownWeight}, {D::Right, tile.RightWeight}, {D::Left, tile.LeftWeight}}};
  for (const auto& [candidate, weight] : others) {
    // Center 0.2 with enabled Up 0.5 and Down 0.5 gives Up, since Down is not strictly greater.
    if (Enabled(tile, candidate) && weight > best) {
      best = weight;
      section = candidate;
    }
  }
  return best;
}

void AIExtensions::SetDistanceWeight(lockstep::DictPtr<std::uint16_t, AITileData> map, Frame& frame,
                                     std::uint16_t centreTile, AITileDirection centreSection, FixedPoint weight,
                                     FixedPoint decay) {
  lockstep::FrameDictionary<std::uint16_t, AITileData> tiles;
  if (!frame.Heap().TryResolve(map, tiles)) return;
  for (std::int32_t i = 0; i < tiles.Count(); ++i) {
    auto entry = tiles.EntryAt(i);
    for (D section : {D::Center, D::Up, D::Down, D::Left, D::Right}) {
      if (!Enabled(entry.Value, section)) continue;
      const auto steps = GetDistanceBetweenTileSections(frame, centreTile, centreSection, entry.Key, section);
      // With weight 1 and decay 0.25, 2 steps give 0.5, while 5 steps give -0.25, which the floor
      // lifts to about 0.05.
      const FixedPoint value = weight - decay * static_cast<std::int64_t>(steps);
      *WeightOf(entry.Value, section) = std::max(FixedPoint::FromRaw(WeightFloorRaw), value);
    }
    tiles.Set(entry.Key, entry.Value);
  }
}

std::uint16_t AIExtensions::GetDistanceBetweenTileSections(Frame& frame, std::uint16_t sourceTile,
                                                           AITileDirection sourceSection, std::uint16_t targetTile,
                                                           AITileDirection targetSection) {
  const Cell a = CellOf(frame, sourceTile);
  const Cell b = CellOf(frame, targetTile);
  // Counts the tiles strictly between the two: columns 2 and 5 give 2. Equal columns would give -1
  // without the clamp.
  const int colGap = std::max(0, std::abs(a.Column - b.Column) - 1);
  const int rowGap = std::max(0, std::abs(a.Row - b.Row) - 1);
  const D s1 = sourceSection;
  const D s2 = targetSection;
  int h = 0;
  // Leaving costs 0 from the section facing the other tile, 2 from the opposite one and 1 from the
  // rest; entering the target is counted the same way. Center to Center one column over gives 1 +
  // 1 = 2, and two columns over 2 + 3 = 5.
  if (a.Column < b.Column) h = Steps(s1, D::Right, D::Left) + Steps(s2, D::Left, D::Right);
  if (a.Column > b.Column) h = Steps(s1, D::Left, D::Right) + Steps(s2, D::Right, D::Left);
  int v = 0;
  // A larger row number lies in the Up direction.
  if (a.Row < b.Row) v = Steps(s1, D::Up, D::Down) + Steps(s2, D::Down, D::Up);
  if (a.Row > b.Row) v = Steps(s1, D::Down, D::Up) + Steps(s2, D::Up, D::Down);
  int e = 0;
  switch (s2) {
    case D::Up: e = Steps(s1, D::Up, D::Down); break;
    case D::Down: e = Steps(s1, D::Down, D::Up); break;
    case D::Left: e = Steps(s1, D::Left, D::Right); break;
    case D::Right: e = Steps(s1, D::Right, D::Left); break;
    default: break;
  }
  return static_cast<std::uint16_t>(h + v + e + 3 * (colGap + rowGap));
}

FixedPoint AIExtensions::GetMaximum(const AIPathWaveData& d) {
  return std::max({d.GroundValue, d.GroundMagicResistanceValue, d.GroundArmorValue, d.FlyingValue,
                   d.FlyingMagicResistanceValue, d.FlyingArmorValue, d.Swarm});
}

void AIExtensions::Prepare(const AIPathWaveData& data, AIPathWaveData& copy, FixedPoint& maximum) {
  copy = data;
  maximum = GetMaximum(data);
}

AIPathWaveData AIExtensions::Normalize(const AIPathWaveData& data, FixedPoint divisor) {
  auto scaled = [&](FixedPoint value) {
    const FixedPoint quotient = divisor.Raw == 0 ? FixedPoint::Zero() : value / divisor;
    // A divisor of 4 turns 2 into 0.5, and -2 into -0.5 and then about -0.025.
    return quotient.Raw < 0 ? quotient * FixedPoint::FromRaw(WeightFloorRaw) : quotient;
  };
  AIPathWaveData result = data;
  result.GroundValue = scaled(data.GroundValue);
  result.GroundMagicResistanceValue = scaled(data.GroundMagicResistanceValue);
  result.GroundArmorValue = scaled(data.GroundArmorValue);
  result.FlyingValue = scaled(data.FlyingValue);
  result.FlyingMagicResistanceValue = scaled(data.FlyingMagicResistanceValue);
  result.FlyingArmorValue = scaled(data.FlyingArmorValue);
  result.Swarm = scaled(data.Swarm);
  return result;
}

}  // namespace sim
