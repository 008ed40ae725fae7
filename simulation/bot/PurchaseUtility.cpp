// The bot's purchase utility: towers to build, upgrades and skills, weighed against the open demand
// of the holder's paths and the creeps near it.

#include <algorithm>
#include <limits>

#include "platform/lockstep/FixedMath.h"
#include "simulation/bot/AIExtensions.h"
#include "simulation/bot/AIFunctions.h"
#include "simulation/bot/AIUtils.h"
#include "simulation/bot/FrameBotOperations.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/bot/GeneratedAssets.h"
#include "simulation/rules/FrameRulesOperations.h"

namespace sim {

using lockstep::DictPtr;
using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FrameDictionary;
using lockstep::FrameList;
using lockstep::ListPtr;
using lockstep::PlayerIndex;

namespace {

// At 65536 raw units to one, 0.1 comes to 6553.6, so the constant holds that value with the
// fraction dropped.
constexpr std::int64_t AttackBonusRaw = 6553;  // 0.1, kept raw

// Null when the frame yields no bot settings, so callers test the pointer and carry their own
// fallback. It points into the settings object itself rather than at a copy.
const BuyTowerAIConfig* BuyTowerConfig(Frame& frame) {
  const AISettings* settings = bot::AISettingsOf(frame);
  return settings != nullptr ? &settings->CustomConfig.BuyTower : nullptr;
}

template <typename Entry>
const Entry* FindByType(const std::vector<Entry>& entries, TowerType type) {
  // The first match wins, so a second entry for the same type has no effect.
  for (const Entry& entry : entries) {
    if (entry.Type == type) return &entry;
  }
  // Null means the type is not configured. The coverage and distance lookups turn that into a
  // neutral factor of 1, and the ratio step in GetBestBuyTowerUtility is skipped.
  return nullptr;
}

// Used on curve results that go into a product. Two negative factors would multiply to a positive
// score, so a curve that dips below zero counts as zero instead.
FixedPoint NotBelowZero(FixedPoint value) { return std::max(value, FixedPoint::Zero()); }

// The holder's data, or null for an index past the list.
bool TryGetHolderData(Frame& frame, const AIHolderManager& holders, std::uint8_t index, AIHolderData& data) {
  FrameList<AIHolderData> list;
  // The list is counted only after it has resolved, so the order of the two tests matters. On
  // failure the caller's data is left as it was.
  if (!frame.Heap().TryResolve(holders.UtilityByHolder, list) || index >= list.Count()) return false;
  data = list.Get(index);
  return true;
}

// The card data of the tower's settings in its owner's deck; false when the deck has no such card.
bool TryGetTowerCardData(Frame& frame, const AIUtilityManager& manager, EntityHandle towerEntity, AITowerData& data) {
  const Tower* tower = frame.Entities().TryGet<Tower>(towerEntity);
  if (tower == nullptr) return false;
  const PlayerIndex owner = EntityExtensions::Owner(towerEntity, frame);
  if (owner.Index() < 0 || owner.Index() >= Frame::PlayerCount) return false;
  // The deck position doubles as the index into UtilityByTower, which works because the utility
  // manager's Initialize adds one record per deck slot in deck order.
  const std::int32_t index = frame.GetPlayerData(owner.Index()).GetTowerIndex(tower->TowerSettings);
  FrameList<AITowerData> cards;
  if (!frame.Heap().TryResolve(manager.UtilityByTower, cards) || index >= cards.Count()) return false;
  data = cards.Get(index);
  return true;
}

// The holder's data, the tower standing on it with its Unit, and its card data: what the upgrade and
// skill utilities weigh.
struct StandingTower {
  AIHolderData Holder{};
  EntityHandle Tower{};
  // Borrowed from the entity store, not owned. TryGetStandingTower returns true only when it is
  // set.
  const Unit* TowerUnit = nullptr;
  AITowerData Card{};
};

// Gathers everything in one pass and succeeds only if every part is found. On failure the struct
// may be partly filled, so callers must drop it and not read single fields.
bool TryGetStandingTower(Frame& frame, EntityHandle holderEntity, const AIHolderManager& holders,
                         const AIUtilityManager& manager, StandingTower& standing) {
  const TowerHolder* holder = frame.Entities().TryGet<TowerHolder>(holderEntity);
  if (holder == nullptr || !TryGetHolderData(frame, holders, holder->HolderIndex, standing.Holder)) return false;
  // A holder can carry no tower, or a handle whose entity is gone, and both cases count as nothing
  // to upgrade.
  if (!holder->Tower.IsValid() || !frame.Entities().Exists(holder->Tower)) return false;
  standing.Tower = holder->Tower;
  standing.TowerUnit = frame.Entities().TryGet<Unit>(standing.Tower);
  return standing.TowerUnit != nullptr && TryGetTowerCardData(frame, manager, standing.Tower, standing.Card);
}

FixedPoint WholeCost(std::int64_t cost) { return FixedPoint::FromInt(cost); }

}  // namespace

FixedPoint AIUtils::ApplyCreepWeightMultipliers(Frame& frame, const Gameplay* gameplay, EntityHandle creep,
                                                FixedPoint weight) {
  // The gameplay pointer serves only as a presence check here: without it the weight passes
  // through unscaled, and its contents are not read.
  if (gameplay == nullptr) return weight;
  const WaveCreep* waveCreep = frame.Entities().TryGet<WaveCreep>(creep);
  // Only creeps flagged IgnoreToEndWave are scaled. Other creeps, and entities that are not wave
  // creeps, keep their weight.
  if (waveCreep == nullptr || !waveCreep->IgnoreToEndWave) return weight;
  const AISettings* settings = bot::AISettingsOf(frame);
  return settings != nullptr ? weight * settings->CustomConfig.Units.NotEndWaveCreepWeightMultiplier : weight;
}

// Returns the address of the stored record, so writes through it change the manager itself. Null
// means the player has none, and in that case the entity output is not written.
AIUtilityManager* AIUtils::GetAIUtilityManager(Frame& frame, PlayerIndex player, EntityHandle* entity) {
  AIUtilityManager* found = nullptr;
  frame.Entities().ForEach<AIUtilityManager, Player>([&](EntityHandle candidate, AIUtilityManager& manager,
                                                         Player& owner) {
    // The visitor has no way to stop the loop, so after a hit the remaining candidates are passed
    // over. This keeps the first match.
    if (found != nullptr || owner.PlayerRef != player) return;
    found = &manager;
    if (entity != nullptr) *entity = candidate;
  });
  return found;
}

// Up to a holder coverage of 1 the result is that coverage itself; above 1 only the surplus is
// scaled by the tower's factor. With a tower factor of 0.5, a holder coverage of 3 gives 0.5 * 2 +
// 1 = 2, and 0.8 stays 0.8. Both branches meet at 1, so the score does not jump there. A tower
// factor of zero or less switches coverage off by returning 1.
FixedPoint AIUtils::GetCoverageMultiplier(FixedPoint towerCoverage, FixedPoint holderCoverage) {
  if (towerCoverage <= FixedPoint::Zero()) return FixedPoint::OneValue();
  if (holderCoverage <= FixedPoint::OneValue()) return holderCoverage;
  return towerCoverage * (holderCoverage - FixedPoint::OneValue()) + FixedPoint::OneValue();
}

FixedPoint AIUtils::GetTowerTypeCoverageUtility(Frame& frame, FixedPoint holderCoverage, TowerType towerType) {
  const BuyTowerAIConfig* config = BuyTowerConfig(frame);
  const auto* entry = config != nullptr ? FindByType(config->TowerTypeCoverage, towerType) : nullptr;
  // A factor of 1 leaves the product in GetPurchaseUtility unchanged, so an unlisted type is
  // neither favoured nor punished.
  if (entry == nullptr) return FixedPoint::OneValue();
  return NotBelowZero(FixedCurveExtensions::Evaluate(entry->UtilityByCoverage, holderCoverage));
}

// Works like the coverage lookup, but with the holder's distance to the exit as the curve's input.
FixedPoint AIUtils::GetTowerTypeDistanceToExitUtility(Frame& frame, FixedPoint distanceToExit, TowerType towerType) {
  const BuyTowerAIConfig* config = BuyTowerConfig(frame);
  const auto* entry = config != nullptr ? FindByType(config->TowerTypeDistanceToExit, towerType) : nullptr;
  if (entry == nullptr) return FixedPoint::OneValue();
  return NotBelowZero(FixedCurveExtensions::Evaluate(entry->UtilityByDistanceToExit, distanceToExit));
}

// Scans the creeps that follow a path, so the cost grows with their number. GetTileWeight calls it
// only when the multiplier would change something.
bool AIUtils::HasShinyCreepsInTile(Frame& frame, std::uint16_t tile) {
  const GridManager* grid = GridManager::Instance(frame);
  if (grid == nullptr) return false;
  auto& store = frame.Entities();
  bool found = false;
  store.ForEach<FollowPath>([&](EntityHandle creep, FollowPath&) {
    if (found || !store.Has<CreepShiny>(creep)) return;
    const Target* target = store.TryGet<Target>(creep);
    const Health* health = store.TryGet<Health>(creep);
    const VeyTransform* transform = store.TryGet<VeyTransform>(creep);
    // A creep that cannot be hit at the moment, being disabled as a target, invulnerable or dead,
    // must not draw a tower towards its tile.
    if (target == nullptr || target->IsDisabled || health == nullptr || health->IsInvulnerable() ||
        !health->IsAlive() || transform == nullptr) {
      return;
    }
    std::uint16_t closest = 0;
    // The creep counts for the one tile closest to it. If the grid finds no tile, the comparison
    // is skipped and the search goes on.
    found = grid->TryGetClosestTile({transform->Position.X, transform->Position.Y}, closest) && closest == tile;
  });
  return found;
}

// Adds ground and flying creep weight scaled by damage, applies the shiny bonus, adds the swarm
// share and scales the sum by the exit-distance weight. With g = 2, c = 1.5, damages 3 and 2, a
// shiny factor of 2, k = 0.5 and both swarm defenses 1, b goes from 6 to 9, 18 and 19.75. A
// distance weight of 0.5 then gives 9.875.
FixedPoint AIUtils::GetTileWeight(Frame& frame, std::uint16_t tile, FixedPoint groundDamage, FixedPoint flyingDamage,
                                  FixedPoint groundSwarmDefense, FixedPoint flyingSwarmDefense,
                                  FixedPoint flyingWeightMultiplier, FixedPoint shinyWeightMultiplier,
                                  DictPtr<std::uint16_t, AITileData> groundGrid,
                                  DictPtr<std::uint16_t, AITileData> flyingGrid,
                                  DictPtr<std::uint16_t, AITileData> coverageByTile,
                                  DictPtr<std::uint16_t, FixedPoint> distanceToExitWeight, AITileDirection& sector) {
  auto& heap = frame.Heap();
  // Each record read overwrites the sector: the one returned is that of the last record read.
  sector = AITileDirection::Center;
  // The weight is written only when the tile has a record, so callers start from zero or use the
  // value only after true.
  auto highest = [&](DictPtr<std::uint16_t, AITileData> grid, FixedPoint& weight) {
    FrameDictionary<std::uint16_t, AITileData> dict;
    AITileData data{};
    if (!heap.TryResolve(grid, dict) || !dict.TryGet(tile, data)) return false;
    weight = AIExtensions::GetHighestWeightInTile(data, sector);
    return true;
  };
  FixedPoint g = FixedPoint::Zero();
  FixedPoint b = FixedPoint::Zero();
  if (highest(groundGrid, g)) b = groundDamage * g;
  FixedPoint c = FixedPoint::Zero();
  if (FixedPoint flying; highest(flyingGrid, flying)) c = flyingWeightMultiplier * flying;
  b += c * flyingDamage;
  // The shiny factor is applied before the swarm terms, which therefore stay unscaled. The test
  // against 1 comes first to avoid the entity scan when it could not raise the weight.
  if (shinyWeightMultiplier > FixedPoint::OneValue() && HasShinyCreepsInTile(frame, tile)) b = b * shinyWeightMultiplier;
  if (groundSwarmDefense > FixedPoint::Zero() || flyingSwarmDefense > FixedPoint::Zero()) {
    FixedPoint k = FixedPoint::Zero();
    // The result is ignored on purpose: without a coverage record k stays zero and both swarm
    // terms vanish.
    highest(coverageByTile, k);
    // c already includes the flying multiplier, so that factor reaches the flying swarm term as
    // well.
    b += groundSwarmDefense * (k * g) + flyingSwarmDefense * (k * c);
  }
  // A tile without an exit-distance weight weighs nothing.
  FixedPoint distanceWeight = FixedPoint::Zero();
  FrameDictionary<std::uint16_t, FixedPoint> weights;
  if (heap.TryResolve(distanceToExitWeight, weights)) static_cast<void>(weights.TryGet(tile, distanceWeight));
  return NotBelowZero(b) * distanceWeight;
}

// Scores a holder by its single best adjacent tile, not by the sum, so having more tiles does not
// raise the value by itself. An unresolved or empty list gives zero.
FixedPoint AIUtils::GetTowerAdjacentTilesWeight(Frame& frame, const AIManager& aiManager,
                                                ListPtr<std::uint16_t> adjacentTiles, const AITowerLevelData& level) {
  FrameList<std::uint16_t> tiles;
  if (!frame.Heap().TryResolve(adjacentTiles, tiles)) return FixedPoint::Zero();
  const BuyTowerAIConfig* config = BuyTowerConfig(frame);
  const FixedPoint one = FixedPoint::OneValue();
  // Both multipliers are held at 1 or more, so a configured value below 1 cannot push flying or
  // shiny creeps under their normal weight.
  const FixedPoint flyingMultiplier = config != nullptr ? std::max(config->AdjacentFlyingCreepsWeightMultiplier, one) : one;
  const FixedPoint shinyMultiplier = config != nullptr ? std::max(config->AdjacentShinyCreepsWeightMultiplier, one) : one;
  DictPtr<std::uint16_t, AITileData> ground{};
  DictPtr<std::uint16_t, AITileData> flying{};
  aiManager.GetDensityGrid(FixedPoint::FromInt(2), ground, flying);
  const AITileManager* tileManager = AITileManager::Instance(frame);
  // Without a tile manager the table pointer stays empty, each tile then gets a distance weight of
  // zero, and the method returns zero.
  const DictPtr<std::uint16_t, FixedPoint> distance =
      tileManager != nullptr ? tileManager->TileDistanceToExitWeightData : DictPtr<std::uint16_t, FixedPoint>{};
  FixedPoint best = FixedPoint::Zero();
  for (std::int32_t i = 0; i < tiles.Count(); ++i) {
    // GetTileWeight requires a sector output, but only the weight matters for this comparison.
    AITileDirection sector = AITileDirection::Center;
    const FixedPoint weight =
        GetTileWeight(frame, tiles.Get(i), level.GetGroundDamage(), level.GetFlyingDamage(), level.SwarmDefense,
                      level.SwarmDefense, flyingMultiplier, shinyMultiplier, ground, flying, aiManager.CoverageByTile,
                      distance, sector);
    best = std::max(best, weight);
  }
  return best;
}

// Returns a factor around 1 that shows how well the level's damage types fit the resistances
// nearby. Each tile gives an average of unresisted weight, weighted by damage type. Physical 3 and
// magic 1 against ground weight 4, armor weight 2 and no magic resistance give (3 * 2 + 1 * 4) / 4
// = 2.5.
FixedPoint AIUtils::GetTowerAdjacentTilesResistancesWeight(Frame& frame, const AIManager& aiManager,
                                                           ListPtr<std::uint16_t> adjacentTiles,
                                                           const AITowerLevelData& level) {
  auto& heap = frame.Heap();
  FrameList<std::uint16_t> tiles;
  FrameDictionary<std::uint16_t, AITileWeightData> table;
  const bool hasTiles = heap.TryResolve(adjacentTiles, tiles);
  const bool hasTable = heap.TryResolve(aiManager.TileWeight2Sec, table);
  FixedPoint sum = FixedPoint::Zero();
  const FixedPoint damages =
      level.GroundPhysicalDamage + level.GroundMagicDamage + level.FlyingMagicDamage + level.FlyingPhysicalDamage;
  const std::int32_t count = hasTiles ? tiles.Count() : 0;
  for (std::int32_t i = 0; i < count && hasTable; ++i) {
    AITileWeightData d{};
    // Tiles without a record or without weight add nothing, yet they still count in the division
    // below. One tile of 2.5 beside an empty one averages 1.25.
    if (!table.TryGet(tiles.Get(i), d) || d.TotalWeight <= FixedPoint::Zero()) continue;
    FixedPoint h = level.GroundPhysicalDamage * (d.GroundWeight - d.GroundArmorWeight) +
                   level.GroundMagicDamage * (d.GroundWeight - d.GroundMagicResWeight) +
                   level.FlyingMagicDamage * (d.FlyingWeight - d.FlyingMagicResWeight) +
                   level.FlyingPhysicalDamage * (d.FlyingWeight - d.FlyingArmorWeight);
    // Guards the division for a level that deals no damage of any of the four types.
    if (damages > FixedPoint::Zero()) h = h / damages;
    sum += h;
  }
  if (count > 0) sum = sum / FixedPoint::FromInt(count);
  const BuyTowerAIConfig* config = BuyTowerConfig(frame);
  // Without a configuration the consideration is zero and the factor is exactly 1. With 0.2, an
  // average of 1.25 gives 1.25 as well: 0.2 * 1.25 + 1.
  const FixedPoint consideration = config != nullptr ? config->CreepsResistancesConsideration : FixedPoint::Zero();
  return consideration * sum + FixedPoint::OneValue();
}

// Scores one level or skill record on one holder. Cheap vetoes come first, then path need, nearby
// creeps and type curves are multiplied, so a zero in any factor clears the whole score. The same
// method serves new towers, upgrades and skills; only the tower handle and the level record
// differ, which keeps the three scores comparable.
FixedPoint AIUtils::GetPurchaseUtility(Frame& frame, EntityHandle holderEntity, EntityHandle towerEntity,
                                       const AIManager& aiManager, ListPtr<AIPathWaveData> need,
                                       const AIHolderData& holderData, const AITowerData& towerData,
                                       const AITowerLevelData& level) {
  const WaveManager* waves = WaveManager::Instance(frame);
  const std::int32_t w = waves != nullptr ? waves->CurrentWave() : 0;
  const std::int32_t total = waves != nullptr ? waves->TotalWaves : 0;
  const BuyTowerAIConfig* config = BuyTowerConfig(frame);
  const FixedPoint one = FixedPoint::OneValue();

  // Reach: a holder further from the exit than this stage of the match allows scores nothing.
  if (total > 0) {
    const FixedCurve empty{};
    const FixedCurve& reach = config != nullptr ? config->MaxDistanceToExitByWaveNumber : empty;
    // The curve is read at the match's progress: wave 5 of 20 looks it up at 0.25. The test is
    // strict, so a holder exactly at the limit still passes.
    if (FixedCurveExtensions::Evaluate(reach, FixedPoint::FromRatio(w, total)) < holderData.DistanceToExit) {
      return FixedPoint::Zero();
    }
  }
  // Records that attack the opponent are ruled out through wave 3, whatever the rest of the score
  // would be.
  if (w <= 3 && level.IsOpponentAttack()) return FixedPoint::Zero();
  // At the start of the match a Barrack scores only while TowerBarrackCount is zero.
  if (w <= 1 && towerData.TowerType == TowerType::Barrack && aiManager.TowerBarrackCount != 0) return FixedPoint::Zero();

  FixedPoint buff = one;
  if (config != nullptr && config->DamageBuffConsideration > FixedPoint::Zero()) {
    // Before a tower exists the holder's own stats stand in for it; this is the case when
    // GetBestBuyTowerUtility passes no tower.
    const EntityHandle buffed = towerEntity.IsValid() ? towerEntity : holderEntity;
    if (buffed.IsValid()) {
      const UnitStats* stats = frame.Entities().TryGet<UnitStats>(buffed);
      // A final Damage value of 1 is taken as unbuffed, so only the difference counts. At 1.5 with
      // a consideration of 0.4, buff becomes 1.2. An entity without stats gives d = 0 and a factor
      // of 1.
      const FixedPoint d = stats != nullptr ? stats->GetFinalValue(frame, EStatType::Damage) - one : FixedPoint::Zero();
      buff = config->DamageBuffConsideration * d + one;
    }
  }
  const FixedPoint coverage = GetCoverageMultiplier(level.CoverageMultiplier, holderData.Coverage);

  auto& heap = frame.Heap();
  FrameList<AIPathWaveData> needs;
  FrameList<FixedPoint> pathWeights;
  FixedPoint f = FixedPoint::Zero();
  FixedPoint s = FixedPoint::Zero();
  // A holder whose path weights miss some of the paths is not weighed against them.
  if (heap.TryResolve(need, needs) && heap.TryResolve(holderData.PathWeight, pathWeights) &&
      pathWeights.Count() >= needs.Count()) {
    for (std::int32_t i = 0; i < needs.Count(); ++i) {
      const AIPathWaveData n = needs.Get(i);
      // Damage and need are paired crosswise: physical damage answers the magic-resistance need
      // and magic damage the armor need, since each gets past the other's defense. HeroSupply uses
      // the same pairing, and the two must stay in step.
      const FixedPoint m = level.GroundPhysicalDamage * n.GroundMagicResistanceValue +
                           level.GroundMagicDamage * n.GroundArmorValue + level.FlyingMagicDamage * n.FlyingArmorValue +
                           level.GetGroundDamage() * n.GroundValue +
                           level.FlyingPhysicalDamage * n.FlyingMagicResistanceValue + level.SwarmDefense * n.Swarm +
                           level.GetFlyingDamage() * n.FlyingValue;
      const FixedPoint weight = pathWeights.Get(i);
      f += weight * (coverage * (m * buff));
      s += weight;
    }
  }
  // The root of the summed path weights rewards holders that reach more of the paths. With weights
  // 1 and 3, m of 2 and 1, and no coverage or buff effect, f = 5 and s = 4, so damage = 5 * 2 =
  // 10.
  FixedPoint damage = f * lockstep::Sqrt(s);
  // Added after the path sum, so an attacking record keeps a small score even when no path has
  // open need.
  if (level.IsOpponentAttack()) damage += FixedPoint::FromRaw(AttackBonusRaw);

  const FixedPoint h = GetTowerAdjacentTilesWeight(frame, aiManager, holderData.AdjacentTiles, level);
  // For records that attack the opponent the nearby weight is turned round: the busier the
  // adjacent tiles, the lower the value, and above 1 it becomes negative.
  FixedPoint adjacency = level.IsOpponentAttack() ? one - h : h;
  // The whole quotient: 1 only once the last wave is reached.
  if (total > 0) adjacency += FixedPoint::FromInt(w / total);
  if (config != nullptr && config->AdjacentTilesWeightMultiplier > FixedPoint::Zero()) {
    adjacency = adjacency * config->AdjacentTilesWeightMultiplier;
  }
  const FixedPoint resistances =
      GetTowerAdjacentTilesResistancesWeight(frame, aiManager, holderData.AdjacentTiles, level);
  const FixedPoint coverageUtility = GetTowerTypeCoverageUtility(frame, holderData.Coverage, towerData.TowerType);
  const FixedPoint distanceUtility = GetTowerTypeDistanceToExitUtility(frame, holderData.DistanceToExit, towerData.TowerType);
  return adjacency * damage * resistances * coverageUtility * distanceUtility;
}

// Tries each card at level 1 on this holder and keeps the highest score. The index is 0 on failure
// too, so only a utility above zero tells the caller that the index names a real choice.
FixedPoint AIUtils::GetBestBuyTowerUtility(Frame& frame, EntityHandle holderEntity, const AIManager& aiManager,
                                           const AIHolderManager& aiHolderManager,
                                           const AIUtilityManager& aiUtilityManager, std::uint8_t& towerIndex) {
  towerIndex = 0;
  const TowerHolder* holder = frame.Entities().TryGet<TowerHolder>(holderEntity);
  AIHolderData holderData{};
  if (holder == nullptr || !TryGetHolderData(frame, aiHolderManager, holder->HolderIndex, holderData)) {
    return FixedPoint::Zero();
  }
  auto& heap = frame.Heap();
  FrameList<AITowerData> cards;
  if (!heap.TryResolve(aiUtilityManager.UtilityByTower, cards)) return FixedPoint::Zero();
  const BuyTowerAIConfig* config = BuyTowerConfig(frame);
  FrameDictionary<TowerType, std::uint16_t> byType;
  const bool hasByType = heap.TryResolve(aiManager.TowerCountByType, byType);
  FixedPoint best = FixedPoint::Zero();
  for (std::int32_t k = 0; k < cards.Count(); ++k) {
    const AITowerData card = cards.Get(k);
    // The need passed in is the normalised balance, which means demand already met by earlier
    // purchases no longer raises the score.
    FixedPoint u = GetPurchaseUtility(frame, holderEntity, EntityHandle::None, aiManager,
                                      aiUtilityManager.UtilityBalance.UtilityByPath, holderData, card, card.Level1);
    const auto* ratio = config != nullptr ? FindByType(config->TowerTypeRatio, card.TowerType) : nullptr;
    // With no towers built there is no mix to balance, so the first purchase skips the ratio
    // curve.
    if (aiManager.TowerCount != 0 && ratio != nullptr) {
      std::uint16_t n = 0;
      if (hasByType) static_cast<void>(byType.TryGet(card.TowerType, n));
      // The share is taken as if this tower were already bought, hence the + 1 on both sides. One
      // tower of the type among three gives 2 / 4 = 0.5.
      const FixedPoint share = FixedPoint::FromRatio(std::int64_t{n} + 1, std::int64_t{aiManager.TowerCount} + 1);
      u = u * NotBelowZero(FixedCurveExtensions::Evaluate(ratio->UtilityByRatio, share));
    }
    // The strict comparison keeps the earliest card among equals and leaves out scores of zero or
    // less.
    if (u > best) {
      best = u;
      towerIndex = static_cast<std::uint8_t>(k);
    }
  }
  return best;
}

FixedPoint AIUtils::GetUpgradeTowerUtility(Frame& frame, EntityHandle holderEntity, const AIManager& aiManager,
                                           const AIHolderManager& aiHolderManager,
                                           const AIUtilityManager& aiUtilityManager) {
  const WaveManager* waves = WaveManager::Instance(frame);
  // While the first wave is running no upgrade is scored, so gold is not drawn towards one.
  if (waves != nullptr && waves->CurrentWave() <= 1 && waves->HasFlag(WaveManagerFlags::IsRunning)) {
    return FixedPoint::Zero();
  }
  StandingTower standing;
  if (!TryGetStandingTower(frame, holderEntity, aiHolderManager, aiUtilityManager, standing)) return FixedPoint::Zero();
  const std::uint8_t u = standing.TowerUnit->UpgradeLevel;
  const ListPtr<AIPathWaveData> need = aiUtilityManager.UtilityBalance.UtilityByPath;
  auto utility = [&](std::uint8_t level) {
    return GetPurchaseUtility(frame, holderEntity, standing.Tower, aiManager, need, standing.Holder, standing.Card,
                              standing.Card.GetLevelData(level));
  };
  // The value of an upgrade is what the next level adds over the present one, so it can be
  // negative. It must be computed before the unit's level rises, because u is read as the old
  // level.
  return utility(static_cast<std::uint8_t>(u + 1)) - utility(u);
}

// A skill's record is scored by itself with no subtraction, because a skill comes on top of the
// tower's level and does not replace it.
FixedPoint AIUtils::GetPurchaseTowerSkillUtility(Frame& frame, EntityHandle holderEntity, const AIManager& aiManager,
                                                 const AIHolderManager& aiHolderManager,
                                                 const AIUtilityManager& aiUtilityManager, std::uint8_t& skillIndex) {
  skillIndex = 1;
  StandingTower standing;
  if (!TryGetStandingTower(frame, holderEntity, aiHolderManager, aiUtilityManager, standing)) return FixedPoint::Zero();
  // Get needs no null check here: TryGetStandingTower has already failed for an entity without a
  // Tower.
  const Tower& tower = frame.Entities().Get<Tower>(standing.Tower);
  const ListPtr<AIPathWaveData> need = aiUtilityManager.UtilityBalance.UtilityByPath;
  auto utility = [&](bool unlocked, const AITowerLevelData& skill) {
    // An unlocked skill scores zero. If both are unlocked the method returns zero with index 1, so
    // the utility has to be checked before the index is used.
    return unlocked ? FixedPoint::Zero()
                    : GetPurchaseUtility(frame, holderEntity, standing.Tower, aiManager, need, standing.Holder,
                                         standing.Card, skill);
  };
  const FixedPoint a = utility(tower.IsSkill1Unlocked, standing.Card.Skill1);
  const FixedPoint b = utility(tower.IsSkill2Unlocked, standing.Card.Skill2);
  // Equal utilities choose the second skill.
  skillIndex = a <= b ? 1 : 0;
  return std::max(a, b);
}

FixedPoint AIUtils::GetBuildTowerCost(Frame& frame, EntityHandle holderEntity, PlayerIndex player,
                                      std::int32_t towerIndex) {
  // A missing holder or player costs zero, and ApplyCost returns the utility unscaled for such a
  // cost.
  const TowerHolder* holder = frame.Entities().TryGet<TowerHolder>(holderEntity);
  const Player* owner = rules::PlayerOf(frame, player);
  if (holder == nullptr || owner == nullptr) return FixedPoint::Zero();
  std::int64_t cost = owner->GetTowerBuildCost(frame, towerIndex);
  // On a blocked holder the bot pays for clearing it as well, so the two amounts are judged as one
  // price.
  if (holder->IsBlocked) cost += holder->UnblockCost;
  // Saturated: a wrapped sum would make an unaffordable holder look cheap.
  return WholeCost(std::min<std::int64_t>(cost, std::numeric_limits<std::uint16_t>::max()));
}

FixedPoint AIUtils::GetUpgradeTowerCost(Frame& frame, EntityHandle tower) {
  if (!frame.Entities().Has<Tower>(tower)) return FixedPoint::Zero();
  return WholeCost(Tower::GetUpgradeCost(frame, tower));
}

FixedPoint AIUtils::GetTowerSkillCost(Frame& frame, EntityHandle tower, std::int32_t skillIndex) {
  if (!frame.Entities().Has<Tower>(tower)) return FixedPoint::Zero();
  return WholeCost(Tower::GetUnlockableSkillCost(frame, tower, skillIndex));
}

// Scales a score by affordability and by price per 100 gold. A utility of 1 at cost 200 with 100
// gold gives q = 0.5 and c = 2, so 0.5 * (1 / 2) = 0.25. Cost counts twice, so doubling it
// quarters the result.
FixedPoint AIUtils::ApplyCost(FixedPoint utility, FixedPoint cost, FixedPoint gold) {
  // A cost of zero would divide by zero, and scaling a negative utility would move it nearer to or
  // further from zero by price, so both are returned as they are.
  if (utility.Raw < 1 || cost.Raw < 1) return utility;
  const FixedPoint q = gold / cost;
  const FixedPoint c = cost / FixedPoint::FromInt(100);
  return q * (utility / c);
}

}  // namespace sim
