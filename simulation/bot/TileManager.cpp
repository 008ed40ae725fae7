/*
 * Answers the bot's questions about path tiles and turns a tower level's damage figures into
 * supply values. Tile queries resolve the manager's dictionary from the frame heap on each call
 * and report a missing dictionary like a missing tile. The search for the nearest path tile leans
 * on the grid for geometry and walks in a straight line until it meets a stored tile. The tower
 * part picks a level record, scales it, or converts it for one path, and changes no stored state.
 */
#include <algorithm>
#include <string>

#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/core/VeyLog.h"
#include "simulation/units/BoardGeometry.h"

namespace sim {

using lockstep::FixedPoint;

namespace {

constexpr int MaxTilesWalked = 50;

}  // namespace

AITileManager* RecordMethods<AITileManager>::Instance(Frame& frame) {
  return frame.Entities().TryGetSingleton<AITileManager>();
}

// None stands both for a tile outside the set and for a dictionary that can't be resolved, so
// callers can't tell the two apart.
AITileDirection RecordMethods<AITileManager>::GetTileDirections(Frame& frame, std::uint16_t tile) const {
  lockstep::FrameDictionary<std::uint16_t, AITileDirection> tiles;
  AITileDirection directions = AITileDirection::None;
  if (!frame.Heap().TryResolve(Self().TileData, tiles) || !tiles.TryGet(tile, directions)) return AITileDirection::None;
  return directions;
}

bool RecordMethods<AITileManager>::TryGetClosestTileInPath(Frame& frame, lockstep::FixedVector2 position,
                                                           std::uint16_t& tile) const {
  // Tile stays 0 on each failing return, so callers must go by the returned bool.
  tile = 0;
  const GridManager* grid = GridManager::Instance(frame);
  std::uint16_t current = 0;
  if (grid == nullptr || !grid->TryGetClosestTile(position, current)) return false;
  lockstep::FrameDictionary<std::uint16_t, AITileDirection> tiles;
  const bool hasTiles = frame.Heap().TryResolve(Self().TileData, tiles);
  bool sectorTaken = false;
  AITileDirection sector = AITileDirection::None;
  // The bound ends the walk even if no stored tile lies in that direction. A position whose own
  // tile is in the set returns in the first pass, before a sector is computed.
  for (int walked = 0; walked < MaxTilesWalked; ++walked) {
    if (hasTiles && tiles.ContainsKey(current)) {
      tile = current;
      return true;
    }
    if (!sectorTaken) {
      // The direction to walk is the position's sector in the first tile outside the set.
      sector = grid->GetTileSection(position, grid->GetTilePosition(current));
      sectorTaken = true;
      // A position in the centre of its tile gives no direction to walk in.
      if (sector == AITileDirection::Center) return false;
    }
    std::uint16_t next = 0;
    bool found = false;
    switch (sector) {
      case AITileDirection::Up: found = GridUtils::TryGetTileAbove(current, grid->ColumnCount, next); break;
      case AITileDirection::Down:
        found = GridUtils::TryGetTileBelow(current, grid->ColumnCount, grid->RowCount, next);
        break;
      case AITileDirection::Left: found = GridUtils::TryGetTileToLeft(current, grid->ColumnCount, next); break;
      case AITileDirection::Right: found = GridUtils::TryGetTileToRight(current, grid->ColumnCount, next); break;
      default:
        lockstep::Log::Error("TryGetClosestTileInPath MAX LOOPS");
        return false;
    }
    // The walk has reached the edge of the grid.
    if (!found) return false;
    current = next;
  }
  lockstep::Log::Error("TryGetClosestTileInPath MAX LOOPS");
  return false;
}

bool RecordMethods<AITowerLevelData>::IsOpponentAttack() const { return Self().Attack.Raw > 0; }

FixedPoint RecordMethods<AITowerLevelData>::GetGroundDamage() const {
  return std::max(Self().GroundPhysicalDamage, Self().GroundMagicDamage);
}

FixedPoint RecordMethods<AITowerLevelData>::GetFlyingDamage() const {
  return std::max(Self().FlyingPhysicalDamage, Self().FlyingMagicDamage);
}

AIPathWaveData RecordMethods<AITowerLevelData>::ToSupplyAtPath(FixedPoint pathCoverage,
                                                               FixedPoint coverageMultiplier) const {
  const AITowerLevelData& level = Self();
  // For example, damage 40 at coverage 0.5 and multiplier 2 supplies 40 * 0.5 * 2 = 40.
  auto supply = [&](FixedPoint value) { return value * pathCoverage * coverageMultiplier; };
  AIPathWaveData result{};
  // The pairs are crossed on purpose of the fields: magic damage fills the armor value and
  // physical damage the magic resistance value. The plain value takes the larger of the two, not
  // their sum, so 30 and 50 give 50.
  result.FlyingArmorValue = supply(level.FlyingMagicDamage);
  result.FlyingMagicResistanceValue = supply(level.FlyingPhysicalDamage);
  result.FlyingValue = supply(GetFlyingDamage());
  result.GroundArmorValue = supply(level.GroundMagicDamage);
  result.GroundMagicResistanceValue = supply(level.GroundPhysicalDamage);
  result.GroundValue = supply(GetGroundDamage());
  result.Swarm = supply(level.SwarmDefense);
  return result;
}

const AITowerLevelData& RecordMethods<AITowerData>::GetLevelData(std::uint8_t level) const {
  switch (level) {
    case 2: return Self().Level2;
    case 3: return Self().Level3;
    case 1: return Self().Level1;
    default:
      // Levels such as 0 or 4 are logged and served as level 1, so the returned reference is valid
      // for each input.
      VeyLog::AI("Invalid upgradeLevel " + std::to_string(level));
      return Self().Level1;
  }
}

AITowerLevelData operator*(const AITowerLevelData& data, FixedPoint factor) {
  // Starts from a copy so that fields not scaled below keep their values.
  AITowerLevelData result = data;
  result.Attack = data.Attack * factor;
  result.FlyingMagicDamage = data.FlyingMagicDamage * factor;
  result.FlyingPhysicalDamage = data.FlyingPhysicalDamage * factor;
  result.GroundMagicDamage = data.GroundMagicDamage * factor;
  result.GroundPhysicalDamage = data.GroundPhysicalDamage * factor;
  result.SwarmDefense = data.SwarmDefense * factor;
  return result;
}

}  // namespace sim
