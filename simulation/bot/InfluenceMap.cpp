// The bot's influence map of its own board and the damage handicap it carries.

#include <algorithm>
#include <vector>

#include "platform/lockstep/Log.h"
#include "simulation/bot/AIUtils.h"
#include "simulation/bot/BotSettings.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/bot/GeneratedAssets.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/units/BoardGeometry.h"

namespace sim {

using lockstep::DictPtr;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FrameDictionary;
using lockstep::PlayerIndex;

namespace {

using TileLayer = DictPtr<std::uint16_t, AITileData>;

constexpr std::int32_t DictionaryCapacity = 8;
// 0.2 of the path: creeps closer to the exit than this weigh more.
constexpr std::int64_t NearExitRatioRaw = 13107;
// 0.75 in raw fixed point: 49152 / 65536.
constexpr std::int64_t ThreeQuartersRaw = 49152;

FixedPoint ThreeQuarters(FixedPoint w) { return w * FixedPoint::FromRaw(ThreeQuartersRaw); }
FixedPoint Half(FixedPoint w) { return w * FixedPoint::FromRaw(FixedPoint::One / 2); }

void RaiseTo(FixedPoint& maximum, FixedPoint value) {
  if (value > maximum) maximum = value;
}

// The weights start at zero, but the directions must be filled in: AddWeightToTile needs them to
// find the sector a position falls in.
AITileData NewTile(Frame& frame, const AITileManager& tileManager, std::uint16_t tile) {
  AITileData data{};
  data.EnabledDirections = tileManager.GetTileDirections(frame, tile);
  return data;
}

// Returns a copy, so changes reach the layer only when the caller writes the record back with Set.
// After Update has cleared a layer, the first hit on a tile builds its record anew here.
AITileData GetOrNew(Frame& frame, const FrameDictionary<std::uint16_t, AITileData>& layer,
                    const AITileManager& tileManager, std::uint16_t tile) {
  AITileData data{};
  if (!layer.TryGet(tile, data)) data = NewTile(frame, tileManager, tile);
  return data;
}

// The divisor must not be 0, which Update checks beforehand. Each key written back already exists,
// so the walk by index meets no new entries, and the enabled directions are carried over
// unchanged.
void DivideAll(FrameDictionary<std::uint16_t, AITileData>& layer, FixedPoint divisor) {
  for (std::int32_t i = 0; i < layer.Count(); ++i) {
    auto entry = layer.EntryAt(i);
    AITileData& data = entry.Value;
    data.CenterWeight = data.CenterWeight / divisor;
    data.UpWeight = data.UpWeight / divisor;
    data.DownWeight = data.DownWeight / divisor;
    data.LeftWeight = data.LeftWeight / divisor;
    data.RightWeight = data.RightWeight / divisor;
    layer.Set(entry.Key, data);
  }
}

// The opposing creeps the map counts: another player's, targetable and not invulnerable.
bool IsCountedCreep(Frame& frame, EntityHandle creep, PlayerIndex player, const Health*& health) {
  // The health pointer is written only after the owner and target tests pass, so callers may use
  // it only when the result is true. Whether the creep is alive is not asked here; Update adds
  // that test itself.
  auto& store = frame.Entities();
  if (EntityExtensions::Owner(creep, frame) == player) return false;
  const Target* target = store.TryGet<Target>(creep);
  if (target == nullptr || target->IsDisabled) return false;
  health = store.TryGet<Health>(creep);
  return health != nullptr && !health->IsInvulnerable();
}

FixedPoint WeightMultiplier(Frame& frame, EntityHandle creep) {
  const AICreepData* data = frame.Entities().TryGet<AICreepData>(creep);
  // A creep without bot tuning counts with its plain weight.
  return data != nullptr ? data->WeightMultiplier : FixedPoint::OneValue();
}

bool IsFlying(Frame& frame, EntityHandle creep) {
  const Unit* unit = frame.Entities().TryGet<Unit>(creep);
  // An entity without a Unit is treated as walking and goes to the ground layers.
  return unit != nullptr && unit->IsFlying();
}

// The value of the last entry reached by the current wave; none when the table has no such entry.
bool TryGetWaveValue(Frame& frame, const std::vector<WaveFPValue>& table, FixedPoint& value) {
  const WaveManager* waves = WaveManager::Instance(frame);
  if (waves == nullptr) return false;
  bool found = false;
  // The last match in table order wins, not the highest wave, so the entries must be sorted by
  // ascending wave. With entries 0: 1.0 and 5: 0.8, wave index 3 gives 1.0 and wave index 7 gives
  // 0.8.
  for (const WaveFPValue& entry : table) {
    if (static_cast<std::int32_t>(entry.Wave) <= waves->CurrentWaveIndex) {
      value = entry.Value;
      found = true;
    }
  }
  return found;
}

// A table with no entry for the current wave leaves the damage as it is (factor 1), rather than
// taking it all away.
FixedPoint HandicapPercent(Frame& frame, const std::vector<WaveFPValue>& table) {
  FixedPoint factor = FixedPoint::OneValue();
  TryGetWaveValue(frame, table, factor);
  // Turns a factor into a percentage change: 0.8 becomes -20, 1.5 becomes 50, and 1 becomes 0.
  return factor * FixedPoint::FromInt(100) - FixedPoint::FromInt(100);
}

// The handicap is meant for the bot's own units: the unit must belong to the given owner and that
// owner must be a bot. Existence is tested first, because callers work from a collected list in
// which an earlier stat change may have destroyed a unit.
bool IsVersusBotUnitOf(Frame& frame, PlayerIndex owner, EntityHandle unit) {
  if (!frame.IsVerified() || !frame.Config().PlayVersusBot) return false;
  if (!frame.Entities().Exists(unit) || EntityExtensions::Owner(unit, frame) != owner) return false;
  const Player* player = rules::PlayerOf(frame, owner);
  return player != nullptr && player->IsBot;
}

}  // namespace

AIManager* RecordMethods<AIManager>::Instance(Frame& frame, PlayerIndex player, EntityHandle* entity) {
  AIManager* found = nullptr;
  frame.Entities().ForEach<AIManager, Player>([&](EntityHandle candidate, AIManager& manager, Player& owner) {
    // The walk has no early end, so once a manager is found the later candidates return at once
    // and the first match stands.
    if (found != nullptr || owner.PlayerRef != player) return;
    found = &manager;
    if (entity != nullptr) *entity = candidate;
  });
  // The pointer leads into the component store, so it should not be kept across additions or
  // removals. The entity argument is written only on a hit.
  return found;
}

// A handle of 0 means not yet allocated. Because of that test the method can run both when the
// component is added and again from Initialize without replacing a dictionary in use.
void RecordMethods<AIManager>::AllocatePointers(Frame& frame) {
  auto& heap = frame.Heap();
  AIManager& m = Self();
  // The list holds the addresses of the members, so each new handle is stored in the component
  // itself.
  for (TileLayer* layer : {&m.CoverageByTile, &m.FlyingTileData1Second, &m.FlyingTileData2Seconds, &m.FlyingTileData,
                           &m.GroundTileData1Seconds, &m.GroundTileData2Seconds, &m.GroundTileData}) {
    if (layer->Handle == 0) *layer = heap.AllocateDictionary<std::uint16_t, AITileData>(DictionaryCapacity);
  }
  if (m.TileWeight2Sec.Handle == 0) {
    m.TileWeight2Sec = heap.AllocateDictionary<std::uint16_t, AITileWeightData>(DictionaryCapacity);
  }
  if (m.TowerCountByType.Handle == 0) {
    m.TowerCountByType = heap.AllocateDictionary<TowerType, std::uint16_t>(DictionaryCapacity);
  }
}

void RecordMethods<AIManager>::Initialize(Frame& frame, PlayerIndex player, EntityHandle) {
  AIManager& m = Self();
  // Owner and the counters are set before the tile look-up, so they are valid even when the method
  // leaves early for want of tiles.
  m.Owner = player;
  m.LastFrameAbsoluteMaximum = FixedPoint::Zero();
  m.PathTileCount = 0;
  AllocatePointers(frame);
  const AITileManager* tileManager = AITileManager::Instance(frame);
  const GridManager* grid = GridManager::Instance(frame);
  FrameDictionary<std::uint16_t, AITileDirection> tiles;
  if (tileManager == nullptr || !frame.Heap().TryResolve(tileManager->TileData, tiles)) {
    lockstep::Log::Error("AITileManager not found: the bot's influence map has no tiles");
    return;
  }
  auto& heap = frame.Heap();
  lockstep::FrameList<TileType> types;
  // The tile types serve only the path count; without a grid the layers are still filled and
  // PathTileCount stays 0.
  const bool hasTypes = grid != nullptr && heap.TryResolve(grid->TileTypes, types);
  for (std::int32_t i = 0; i < tiles.Count(); ++i) {
    const auto entry = tiles.EntryAt(i);
    AITileData data{};
    data.EnabledDirections = entry.Value;
    for (const TileLayer layer : {m.GroundTileData, m.GroundTileData1Seconds, m.GroundTileData2Seconds, m.FlyingTileData,
                                  m.FlyingTileData1Second, m.FlyingTileData2Seconds, m.CoverageByTile}) {
      // The record in CoverageByTile is needed later: OnTowerBought raises only tiles that already
      // have one. The density layers are cleared and refilled by Update.
      heap.ResolveDictionary(layer).Set(entry.Key, data);
    }
    // The tile key doubles as the index into the type list, so it is checked against the list's
    // length first.
    if (hasTypes && entry.Key < types.Count() && types.Get(entry.Key) == TileType::Path) ++m.PathTileCount;
  }
}

FixedPoint RecordMethods<AIManager>::ApplyNearExitBoost(FixedPoint weight, FixedPoint ratio) {
  // A ratio of 0 also stands for an unknown distance, and it must leave here because the next step
  // divides by it. The boost sets in with a jump: at 0.2 the weight is unchanged, just below it is
  // about five times as large, and at 0.1 (raw 6553) the reciprocal is raw 655420, about ten
  // times.
  if (ratio.Raw <= 0 || ratio.Raw >= NearExitRatioRaw) return weight;
  // The reciprocal is taken in fixed point first, then the product.
  return weight * FixedPoint::FromRaw((std::int64_t{1} << 32) / ratio.Raw);
}

RecordMethods<AIManager>::UpdateTask RecordMethods<AIManager>::UpdateTaskFromFP(FixedPoint delay) {
  // Tested before rounding: a delay of 3 would otherwise match no case and fall through to the
  // current layer, though the two-second layer is the farthest one kept.
  if (delay > FixedPoint::FromInt(2)) return UpdateTask::Tiles2Seconds;
  switch (delay.RoundToInt()) {
    case 2: return UpdateTask::Tiles2Seconds;
    case 1: return UpdateTask::Tiles1Second;
    // Takes delays that round to 0 and negative ones.
    default: return UpdateTask::TilesCurrent;
  }
}

bool RecordMethods<AIManager>::GetDensityGrid(std::int32_t layer, TileLayer& ground, TileLayer& flying) const {
  const AIManager& m = Self();
  switch (static_cast<UpdateTask>(layer)) {
    case UpdateTask::TilesCurrent: ground = m.GroundTileData; flying = m.FlyingTileData; return true;
    case UpdateTask::Tiles1Second: ground = m.GroundTileData1Seconds; flying = m.FlyingTileData1Second; return true;
    case UpdateTask::Tiles2Seconds: ground = m.GroundTileData2Seconds; flying = m.FlyingTileData2Seconds; return true;
  }
  lockstep::Log::Error("No influence-map layer {0}", layer);
  // Both outputs are emptied on failure, so a caller that ignores the result does not go on with
  // layers from an earlier call.
  ground = TileLayer{};
  flying = TileLayer{};
  return false;
}

bool RecordMethods<AIManager>::GetDensityGrid(FixedPoint delay, TileLayer& ground, TileLayer& flying) const {
  return GetDensityGrid(static_cast<std::int32_t>(UpdateTaskFromFP(delay)), ground, flying);
}

// The maximum follows the summed weight of the sector after the addition, not the single
// contribution. A sector other than the five named ones changes nothing.
void RecordMethods<AIManager>::AddWeightToTileSector(AITileData& tile, FixedPoint weight, AITileDirection sector,
                                                      FixedPoint& maximum) {
  FixedPoint* target = nullptr;
  switch (sector) {
    case AITileDirection::Center: target = &tile.CenterWeight; break;
    case AITileDirection::Up: target = &tile.UpWeight; break;
    case AITileDirection::Down: target = &tile.DownWeight; break;
    case AITileDirection::Left: target = &tile.LeftWeight; break;
    case AITileDirection::Right: target = &tile.RightWeight; break;
    default: return;
  }
  *target = *target + weight;
  RaiseTo(maximum, *target);
}

// Spreads one creep's weight over the sectors of its tile and, from a side sector, into the tile
// next to it. A weight of 8 in the Up sector adds 8 to Up, 6 to Center, 4 each to Left and Right,
// and 6 to the Down sector of the tile above; the tile's own Down sector gets nothing.
void RecordMethods<AIManager>::AddWeightToTile(Frame& frame, FixedVector2 position, FixedPoint weight,
                                               FixedPoint& maximum, TileLayer layerPtr, const GridManager& grid,
                                               const AITileManager& tileManager) {
  std::uint16_t tile = 0;
  // A position whose closest tile is not on the path adds no weight at all.
  if (!grid.TryGetClosestTile(position, tile) || !grid.IsTileInPath(frame, tile)) return;
  FrameDictionary<std::uint16_t, AITileData> layer;
  if (!frame.Heap().TryResolve(layerPtr, layer)) return;
  AITileData data = GetOrNew(frame, layer, tileManager, tile);
  const AITileDirection sector = grid.GetPathTileSection(data.EnabledDirections, position, grid.GetTilePosition(tile));
  const FixedPoint most = ThreeQuarters(weight);
  const FixedPoint half = Half(weight);
  using D = AITileDirection;
  auto add = [&](AITileData& record, D s, FixedPoint w) { AddWeightToTileSector(record, w, s, maximum); };
  // The neighbour across the sector's side, with the facing sector of that neighbour.
  bool hasNeighbour = false;
  std::uint16_t neighbour = 0;
  D facing = D::None;
  switch (sector) {
    // A creep in the middle reaches all four sides equally at three quarters and does not spill
    // into other tiles.
    case D::Center:
      add(data, D::Center, weight);
      for (const D s : {D::Up, D::Down, D::Left, D::Right}) add(data, s, most);
      break;
    case D::Up:
    case D::Down:
      add(data, sector, weight);
      add(data, D::Center, most);
      add(data, D::Left, half);
      add(data, D::Right, half);
      // When there is no tile on that side the look-up fails and the spilled share is dropped.
      hasNeighbour = sector == D::Up ? GridUtils::TryGetTileAbove(tile, grid.ColumnCount, neighbour)
                                     : GridUtils::TryGetTileBelow(tile, grid.ColumnCount, grid.RowCount, neighbour);
      facing = sector == D::Up ? D::Down : D::Up;
      break;
    case D::Left:
    case D::Right:
      add(data, sector, weight);
      add(data, D::Center, most);
      add(data, D::Up, half);
      add(data, D::Down, half);
      hasNeighbour = sector == D::Left ? GridUtils::TryGetTileToLeft(tile, grid.ColumnCount, neighbour)
                                       : GridUtils::TryGetTileToRight(tile, grid.ColumnCount, neighbour);
      facing = sector == D::Left ? D::Right : D::Left;
      break;
    default: return;
  }
  if (hasNeighbour) {
    // The neighbour may not have been hit yet this pass, in which case its record is created here.
    AITileData next = GetOrNew(frame, layer, tileManager, neighbour);
    add(next, facing, most);
    layer.Set(neighbour, next);
  }
  // The tile and its neighbour are different keys, so the two writes cannot overwrite each other.
  layer.Set(tile, data);
}

bool RecordMethods<AIManager>::GetTileByPosition(Frame& frame, const GridManager& grid, FixedVector2 position,
                                                 std::uint16_t& tile) {
  std::uint16_t closest = 0;
  // Tile 0 is a possible index as well as the value on failure, so only the return value tells
  // whether a tile was found.
  tile = 0;
  if (!grid.TryGetClosestTile(position, closest) || !grid.IsTileInPath(frame, closest)) return false;
  tile = closest;
  return true;
}

void RecordMethods<AIManager>::Update(Frame& frame, EntityHandle, PlayerIndex player) {
  AIManager& m = Self();
  auto& store = frame.Entities();
  auto& heap = frame.Heap();
  // Each layer pair is rebuilt every third frame, and the task number is also the look-ahead in
  // seconds: frame 7 gives 7 % 3 = 1, the layers for one second ahead. A reader may therefore see
  // layers from earlier frames.
  const auto task = static_cast<UpdateTask>(frame.Number() % 3);
  const FixedPoint lookAhead = FixedPoint::FromInt(static_cast<std::int32_t>(task));
  TileLayer groundPtr{};
  TileLayer flyingPtr{};
  GetDensityGrid(static_cast<std::int32_t>(task), groundPtr, flyingPtr);
  FrameDictionary<std::uint16_t, AITileData> ground;
  FrameDictionary<std::uint16_t, AITileData> flying;
  // Both layers must resolve or neither is touched; the creep and tower counts below are still
  // brought up to date.
  const bool hasLayers = heap.TryResolve(groundPtr, ground) && heap.TryResolve(flyingPtr, flying);
  if (hasLayers) {
    // Each pass starts from empty layers, since the weights are added up and would otherwise pile
    // up from pass to pass.
    ground.Clear();
    flying.Clear();
  }
  m.CreepCount = 0;
  // Two maxima are kept: the heaviest sector sum, reported as it is, and the heaviest single
  // creep, used as the divisor.
  FixedPoint tileMaximum = FixedPoint::Zero();
  FixedPoint creepMaximum = FixedPoint::Zero();

  const GridManager* grid = GridManager::Instance(frame);
  const AITileManager* tileManager = AITileManager::Instance(frame);
  const PathManager* paths = PathManager::Instance(frame);
  // Zero without a PathManager, which leaves every ratio at 0 and so gives no creep a distance
  // discount or boost.
  const FixedPoint maxPathDistance = paths != nullptr ? paths->MaxPathDistance : FixedPoint::Zero();
  Gameplay* gameplay = Gameplay::Instance(frame);
  // Read-only toward the entity store: walked in place, with no list of its own per tick.
  store.ForEach<FollowPath>([&](EntityHandle creep, FollowPath& followPath) {
    const Health* health = nullptr;
    if (!IsCountedCreep(frame, creep, player, health) || !health->IsAlive()) return;
    const VeyTransform* transform = store.TryGet<VeyTransform>(creep);
    if (transform == nullptr) return;
    FixedVector2 position{transform->Position.X, transform->Position.Y};
    // Only the two look-ahead layers ask for a prediction; the current layer uses the position as
    // it stands.
    if (task != UpdateTask::TilesCurrent) {
      const auto predicted = MovementUtils::PredictPosition(frame, creep, lookAhead);
      position = {predicted.X, predicted.Y};
    }
    FixedPoint ratio = FixedPoint::Zero();
    FixedPoint distance;
    FixedPoint total;
    if (maxPathDistance.Raw != 0 && followPath.GetDistanceToExitAndTotalDistance(frame, creep, distance, total)) {
      // The remaining distance is measured against the longest path, not the creep's own, so
      // creeps on different paths can be compared. It nears 0 at the exit.
      ratio = distance / maxPathDistance;
    }
    // Health counts for more the closer the creep is: 100 health at a ratio of 0.25 weighs 75, at
    // 0.1 it weighs 90 before the multipliers and the boost.
    FixedPoint weight = health->CurrentHealth * (FixedPoint::OneValue() - ratio);
    weight = weight * WeightMultiplier(frame, creep);
    weight = AIUtils::ApplyCreepWeightMultipliers(frame, gameplay, creep, weight);
    RaiseTo(creepMaximum, weight);
    // The boost follows the maximum, so normalised weights near the exit may pass 1.
    weight = ApplyNearExitBoost(weight, ratio);
    if (hasLayers && grid != nullptr && tileManager != nullptr) {
      // Flying and walking creeps go to separate layers but share one tile maximum.
      AddWeightToTile(frame, position, weight, tileMaximum, IsFlying(frame, creep) ? flyingPtr : groundPtr, *grid,
                      *tileManager);
    }
    // Counted even when the creep is off the path and has added no weight to a tile.
    ++m.CreepCount;
  });
  // Guards the division when no creep was counted or all weights are 0. The divisor is one creep's
  // weight, not a tile's sum, so unboosted creeps of 60 and 30 in one sector give 90 / 60 = 1.5.
  if (hasLayers && creepMaximum.Raw >= 1) {
    DivideAll(flying, creepMaximum);
    DivideAll(ground, creepMaximum);
  }

  m.TowerCount = 0;
  m.TowerBarrackCount = 0;
  // Taken before the division, so it is in raw weight units, unlike the layers, and belongs to the
  // layer pair of this tick only.
  m.LastFrameAbsoluteMaximum = tileMaximum;
  FrameDictionary<TowerType, std::uint16_t> byType;
  const bool hasByType = heap.TryResolve(m.TowerCountByType, byType);
  if (hasByType) byType.Clear();
  store.ForEach<TowerHolder>([&](EntityHandle holder, TowerHolder& towerHolder) {
    // A holder without a living tower is an empty building spot and is not counted.
    if (!towerHolder.Tower.IsValid() || !store.Exists(towerHolder.Tower)) return;
    if (EntityExtensions::Owner(holder, frame) != player) return;
    const Tower* tower = store.TryGet<Tower>(towerHolder.Tower);
    if (tower == nullptr) return;
    ++m.TowerCount;
    if (tower->TowerType == TowerType::Barrack) ++m.TowerBarrackCount;
    if (hasByType) {
      std::uint16_t count = 0;
      // A failed look-up leaves the count at 0, so the first tower of a type is stored as 1.
      static_cast<void>(byType.TryGet(tower->TowerType, count));
      byType.Set(tower->TowerType, static_cast<std::uint16_t>(count + 1));
    }
  });

  // The weight table looks two seconds ahead, so it is brought up to date only on the tick of that
  // layer pair.
  if (task == UpdateTask::Tiles2Seconds) UpdateTileWeight(frame, player, FixedPoint::FromInt(2), m.TileWeight2Sec);
}

// Adds each creep's weight to its predicted tile, split by ground and air and by resistance.
// Unlike the density layers the table is not cleared first; the division at the end is what scales
// down earlier passes.
void RecordMethods<AIManager>::UpdateTileWeight(Frame& frame, PlayerIndex player, FixedPoint delay,
                                                DictPtr<std::uint16_t, AITileWeightData> tablePtr) {
  auto& store = frame.Entities();
  FrameDictionary<std::uint16_t, AITileWeightData> table;
  const GridManager* grid = GridManager::Instance(frame);
  if (grid == nullptr || !frame.Heap().TryResolve(tablePtr, table)) return;
  FixedPoint maximum = FixedPoint::Zero();
  const FixedPoint hundred = FixedPoint::FromInt(100);
  store.ForEach<FollowPath>([&](EntityHandle creep, FollowPath&) {
    const Health* health = nullptr;
    // Without a transform there is no position to predict from.
    if (!IsCountedCreep(frame, creep, player, health) || !store.Has<VeyTransform>(creep)) return;
    const auto predicted = MovementUtils::PredictPosition(frame, creep, delay);
    std::uint16_t tile = 0;
    if (!GetTileByPosition(frame, *grid, {predicted.X, predicted.Y}, tile)) return;
    AITileWeightData data{};
    static_cast<void>(table.TryGet(tile, data));  // a new tile starts at zero
    // Only health and bot tuning count here; the distance to the exit and its boost play no part.
    const FixedPoint w = health->CurrentHealth * WeightMultiplier(frame, creep);
    const bool flyer = IsFlying(frame, creep);
    (flyer ? data.FlyingWeight : data.GroundWeight) += w;
    data.TotalWeight += w;
    if (const Resistances* resistances = store.TryGet<Resistances>(creep)) {
      // Resistances are percentages: a creep of weight 80 with 25 magic resistance adds 80 * 0.25
      // = 20 to the magic field, beside the full 80 in the weight fields.
      const FixedPoint magic = w * (resistances->GetResistanceValue(frame, EDamageType::Magic, creep) / hundred);
      const FixedPoint armour = w * (resistances->GetResistanceValue(frame, EDamageType::Physical, creep) / hundred);
      (flyer ? data.FlyingMagicResWeight : data.GroundMagicResWeight) += magic;
      (flyer ? data.FlyingArmorWeight : data.GroundArmorWeight) += armour;
    }
    table.Set(tile, data);
    // The largest single contribution, not the largest tile sum.
    RaiseTo(maximum, w);
  });
  // With no weight to divide by, the table keeps its values, so older contributions do not fade
  // while no creeps are counted.
  if (maximum.Raw < 1) return;
  // Older contributions shrink with every pass: the whole table is divided, touched or not.
  for (std::int32_t i = 0; i < table.Count(); ++i) {
    // If the heaviest creep weighs 50, a tile left at 1 by an earlier pass and not touched now
    // falls to 0.02.
    auto entry = table.EntryAt(i);
    AITileWeightData& d = entry.Value;
    for (FixedPoint* field : {&d.FlyingArmorWeight, &d.FlyingMagicResWeight, &d.FlyingWeight, &d.GroundArmorWeight,
                              &d.GroundMagicResWeight, &d.GroundWeight, &d.TotalWeight}) {
      *field = *field / maximum;
    }
    table.Set(entry.Key, d);
  }
}

// Adds the bought tower's reach to the coverage layer and gives the tower the current handicap.
// The two parts are independent: if the coverage cannot be found, the handicap is still applied.
void RecordMethods<AIManager>::OnTowerBought(Frame& frame, EntityHandle entity, EntityHandle towerEntity) {
  AIManager& m = Self();
  auto& store = frame.Entities();
  auto& heap = frame.Heap();
  const Tower* tower = store.TryGet<Tower>(towerEntity);
  // The reach is stored per building spot, so the way leads from the tower to its holder and by
  // HolderIndex into the coverage list; a gap in this chain skips the coverage.
  const TowerHolder* holder = tower != nullptr ? store.TryGet<TowerHolder>(tower->Holder) : nullptr;
  const AIHolderManager* holders = frame.Entities().TryGetSingleton<AIHolderManager>();
  lockstep::FrameList<AIHolderCoverageData> coverageByHolder;
  FrameDictionary<std::uint16_t, AITileData> coverage;
  if (holder != nullptr && holders != nullptr && heap.TryResolve(holders->CoverageByHolder, coverageByHolder) &&
      holder->HolderIndex < coverageByHolder.Count() && heap.TryResolve(m.CoverageByTile, coverage)) {
    FrameDictionary<std::uint16_t, FixedPoint> covered;
    if (heap.TryResolve(coverageByHolder.Get(holder->HolderIndex).CoverageByGridTile, covered)) {
      for (std::int32_t i = 0; i < covered.Count(); ++i) {
        const auto entry = covered.EntryAt(i);
        AITileData tile{};
        // A tile outside the bot's tile set has no coverage record to raise.
        if (!coverage.TryGet(entry.Key, tile)) continue;
        // Coverage is known per tile only, so all five sectors rise by the same amount, and the
        // reach of several towers adds up.
        tile.CenterWeight += entry.Value;
        tile.UpWeight += entry.Value;
        tile.DownWeight += entry.Value;
        tile.LeftWeight += entry.Value;
        tile.RightWeight += entry.Value;
        coverage.Set(entry.Key, tile);
      }
    }
  }
  // The stored percentage dates from the last wave start; at 0 a new tower needs no modifier.
  if (m.BotTowerDamageMultiplier.Raw != 0) TrySetTowersDamageMultiplier(frame, entity, towerEntity);
}

void RecordMethods<AIManager>::UpdateDamageMultipliers(Frame& frame, EntityHandle entity,
                                                      std::vector<EntityHandle>& scratch) {
  // Looked up in place: a copy of the block would copy its lists.
  const BotDifficulty* difficulty = BotSettingsExtensions::FindBotDifficulty(frame, Self().Owner);
  // Without a difficulty block the percentages of an earlier wave stay in force.
  if (difficulty == nullptr) return;
  const FixedPoint tower = HandicapPercent(frame, difficulty->TowersDamageMultiplierByWave);
  const FixedPoint hero = HandicapPercent(frame, difficulty->HeroDamageMultiplierByWave);
  SetTowerDamageMultiplier(frame, entity, tower, scratch);
  SetHeroDamageMultiplier(frame, entity, hero, scratch);
}

// Each walk collects first: a stat change raises a signal whose handlers may change the store.
void RecordMethods<AIManager>::SetTowerDamageMultiplier(Frame& frame, EntityHandle entity, FixedPoint percent,
                                                       std::vector<EntityHandle>& scratch) {
  // Stored before the walk because TrySetTowersDamageMultiplier reads it from the component, as
  // OnTowerBought does later for new towers.
  Self().BotTowerDamageMultiplier = percent;
  scratch.clear();
  // Towers of all players are collected; the ownership test follows for each one when the modifier
  // is set.
  frame.Entities().ForEach<Tower>([&](EntityHandle tower, Tower&) { scratch.push_back(tower); });
  for (const EntityHandle tower : scratch) TrySetTowersDamageMultiplier(frame, entity, tower);
}

void RecordMethods<AIManager>::SetHeroDamageMultiplier(Frame& frame, EntityHandle entity, FixedPoint percent,
                                                      std::vector<EntityHandle>& scratch) {
  // Must also precede its walk, for the same reason, and remains for heroes that spawn during the
  // wave.
  Self().BotHeroDamageMultiplier = percent;
  scratch.clear();
  // Collects all units, heroes or not; TrySetHeroDamageMultiplier sorts out the rest.
  frame.Entities().ForEach<Unit>([&](EntityHandle unit, Unit&) { scratch.push_back(unit); });
  for (const EntityHandle unit : scratch) TrySetHeroDamageMultiplier(frame, entity, unit);
}

void RecordMethods<AIManager>::TrySetTowersDamageMultiplier(Frame& frame, EntityHandle entity,
                                                            EntityHandle tower) const {
  // The ownership test comes first because it also confirms that the entity still exists.
  if (!IsVersusBotUnitOf(frame, Self().Owner, tower) || !frame.Entities().Has<Tower>(tower)) return;
  if (UnitStats* stats = frame.Entities().TryGet<UnitStats>(tower)) {
    // Only the percentage carries a value; the other amount is zero. At a wave start a percentage
    // of 0 is passed on as well.
    stats->AddModifier(frame, EStatType::Damage, entity, FixedPoint::Zero(), Self().BotTowerDamageMultiplier, true);
  }
}

void RecordMethods<AIManager>::TrySetHeroDamageMultiplier(Frame& frame, EntityHandle entity, EntityHandle hero) const {
  if (!IsVersusBotUnitOf(frame, Self().Owner, hero)) return;
  const Unit* unit = frame.Entities().TryGet<Unit>(hero);
  // Ordinary units of the bot keep their damage; only heroes take this handicap.
  if (unit == nullptr || !unit->IsHero()) return;
  if (UnitStats* stats = frame.Entities().TryGet<UnitStats>(hero)) {
    stats->AddModifier(frame, EStatType::Damage, entity, FixedPoint::Zero(), Self().BotHeroDamageMultiplier, true);
  }
}

void RecordMethods<AIManager>::OnHeroSpawned(Frame& frame, EntityHandle entity, EntityHandle hero) const {
  if (Self().BotHeroDamageMultiplier.Raw != 0) TrySetHeroDamageMultiplier(frame, entity, hero);
}

}  // namespace sim
