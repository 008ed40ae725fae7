// The bot's power actions: the scan of the path tiles for its first ready power, the cast, and the
// mercenary power.

#include <algorithm>

#include "simulation/bot/AIUtils.h"
#include "simulation/bot/ActionSupport.h"
#include "simulation/bot/BotActions.h"
#include "simulation/bot/FrameBotOperations.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/TowerMethods.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;
using namespace botactions;

namespace {

// Both sentinels are negative, so one test below zero in UsePowerAction::Update rejects "no power"
// and "no tile" before either value is used as an index.
constexpr std::int32_t NoPower = -1;
constexpr std::int32_t NoTile = -1;
// Kept as a byte because the tile section is written to and read from the blackboard as a byte,
// not as the enum.
constexpr std::uint8_t CentreSection = static_cast<std::uint8_t>(AITileDirection::Center);

// Raw values carry 16 fractional bits, so 65536 is 1 and 16384 is 16384 / 65536 = 0.25. Building
// constants this way keeps floating point out of the scoring.
FixedPoint Fraction(std::int64_t raw) { return FixedPoint::FromRaw(raw); }

// Player 1's board is the mirror of the authored one, where tile positions lie.
FixedVector2 OnAuthoredHalf(FixedVector2 position) { return {position.X, position.Y > FixedPoint::Zero() ? -position.Y : position.Y}; }

// Some own blocker (a Block of the bot, enabled and not ignoring blocks) has its idle position
// within 1.1 times its range of the position.
bool NearOwnBlocker(Frame& frame, PlayerIndex owner, FixedVector2 position) {
  // The flag ends the search in effect: once it is set, later blocks return at the top of the
  // lambda, so a farther block cannot overwrite a hit with false.
  bool found = false;
  frame.Entities().ForEach<Block>([&](EntityHandle entity, Block& block) {
    if (found || block.IsDisabled || block.IgnoreBlock || EntityExtensions::Owner(entity, frame) != owner) return;
    const FixedVector2 d = block.IdlePosition - position;
    // Squared lengths are compared, so the factor 1.1 appears as 1.1 * 1.1 = 1.21 and no square
    // root is needed. With Range 2 the limit is 4.84: an offset of (2, 0.8) gives 4.64 and counts
    // as near.
    found = d.X * d.X + d.Y * d.Y <= block.Range * block.Range * Fraction(79299);  // 1.21
  });
  return found;
}

// Calls f(creep, unit or null, final speed) for every enemy creep standing on the tile that could
// be stopped: a path follower, not stunned, not held by a blocker, moving.
template <typename F>
void ForEachMovingCreepOnTile(Frame& frame, const GridManager& grid, PlayerIndex owner, std::uint16_t tile, F&& f) {
  // Shared by the scan, through MovingThreat, and by the check just before the cast, so both apply
  // the same idea of a creep that can still be stopped. The callback gets only speeds above zero,
  // but the unit pointer may be null and must be tested there.
  auto& store = frame.Entities();
  store.ForEach<FollowPath>([&](EntityHandle creep, FollowPath&) {
    if (EntityExtensions::Owner(creep, frame) == owner) return;
    std::uint16_t creepTile = 0;
    if (!grid.TryGetClosestTile(EntityExtensions::Position(creep, frame), creepTile) || creepTile != tile) return;
    const Unit* unit = store.TryGet<Unit>(creep);
    if (unit != nullptr && Unit::IsStunned(frame, creep)) return;
    // A creep without a Block component passes this test and counts as free to move.
    if (const Block* block = store.TryGet<Block>(creep);
        block != nullptr && (block->IsBlocked() || block->IsInMeleeRange())) {
      return;
    }
    const Movement* movement = store.TryGet<Movement>(creep);
    if (movement == nullptr) return;
    const FixedPoint speed = MovementUtils::GetFinalSpeed(frame, creep, movement->Speed);
    if (speed <= FixedPoint::Zero()) return;
    f(creep, unit, speed);
  });
}

// The largest adjusted speed of the creeps on the tile; 0 when none moves.
FixedPoint MovingThreat(Frame& frame, const GridManager& grid, PlayerIndex owner, std::uint16_t tile,
                        FixedPoint flyingMultiplier) {
  // Takes the maximum, not the sum, so a crowd of slow creeps does not outrank a single fast one.
  // The crowd is left to the tile weight.
  FixedPoint threat = FixedPoint::Zero();
  ForEachMovingCreepOnTile(frame, grid, owner, tile, [&](EntityHandle creep, const Unit* unit, FixedPoint speed) {
    const bool flying = unit != nullptr && unit->IsFlying();
    if (flying) speed = speed * flyingMultiplier;
    // A multiplier of zero or less is ignored instead of applied, so it cannot wipe out a creep's
    // threat.
    if (const AICreepData* data = frame.Entities().TryGet<AICreepData>(creep);
        data != nullptr && data->StoppingWeightMultiplier > FixedPoint::Zero()) {
      speed = speed * data->StoppingWeightMultiplier;
    }
    // A ground creep that an own blocker can soon hold needs stopping less: a speed of 2 counts as
    // 0.5. Flying creeps keep their full value, and a creep without a Unit is treated as a ground
    // creep here.
    if (!flying && NearOwnBlocker(frame, owner, EntityExtensions::Position(creep, frame))) speed = speed / 4;
    threat = std::max(threat, speed);
  });
  return threat;
}

// Looks for an own holder with something on it within two tile sizes of the centre. The centre
// must be in authored coordinates, as GetTilePosition gives it, since the holder positions are
// folded onto that half before the distance is taken.
bool HasOccupiedOwnHolderNear(Frame& frame, PlayerIndex owner, FixedVector2 centre, FixedPoint tileSize) {
  const FixedPoint reach = tileSize * 2;
  bool found = false;
  frame.Entities().ForEach<TowerHolder>([&](EntityHandle entity, TowerHolder& holder) {
    if (found || EntityExtensions::Owner(entity, frame) != owner || !holder.IsOccupied(frame)) return;
    const FixedVector2 d = OnAuthoredHalf(EntityExtensions::Position(entity, frame)) - centre;
    found = d.X * d.X + d.Y * d.Y <= reach * reach;
  });
  return found;
}

// Distance to the exit along the path closest to the point (one random draw).
FixedPoint DistanceToExit(Frame& frame, const PathManager& paths, FixedVector2 point) {
  PathInstance path{};
  EntityHandle pathEntity{};
  const FixedVector2 closest = paths.GetClosestPathToPosition(frame, point, path, pathEntity, false, WaveSubpathType::Random);
  // With no path found the distance is the largest value, so the caller's "close to the exit" test
  // fails and the exit weight alone decides.
  if (!pathEntity.IsValid()) return FixedPoint::MaxValue();
  FixedPoint squared = FixedPoint::Zero();
  const int node = PathManager::GetClosestNodeToPosition(frame, closest, pathEntity, squared);
  return path.GetDistanceToExit(frame, closest, node, false);
}

// Clears all four entries together, so no tile or section of an earlier scan stays paired with a
// cleared power index.
void WriteNoChoice(Frame& frame, AIBlackboardComponent& board, const AIAction_ScanPowerAction& action) {
  Write(frame, board, action.PowerTargetAbsoluteValue, FixedPoint::Zero());
  Write(frame, board, action.PowerIndex, NoPower);
  Write(frame, board, action.PowerTargetTile, NoTile);
  Write(frame, board, action.PowerTargetTileSector, CentreSection);
}

}  // namespace

void ScanPowerAction::Update(Frame& frame, const AIAction_ScanPowerAction& action, EntityHandle entity, AIContext&) {
  const BotAgent agent = AgentOf(frame, entity);
  if (agent.Board == nullptr || agent.Bot == nullptr || agent.Bot->SpellsDisabled) return;
  const Player* player = Player::Instance(frame, agent.Bot->Owner);
  if (player == nullptr || player->IsDisabled) return;
  ScanPowerActions(frame, action, *agent.Board, *agent.Bot, *player);
}

void ScanPowerAction::ScanPowerActions(Frame& frame, const AIAction_ScanPowerAction& action,
                                       AIBlackboardComponent& blackboard, AIBot& bot, const Player& player) {
  const PlayerIndex owner = bot.Owner;
  const AITileManager* tiles = AITileManager::Instance(frame);
  const AIManager* map = AIManager::Instance(frame, owner);
  if (tiles == nullptr || map == nullptr || map->LastFrameAbsoluteMaximum <= FixedPoint::Zero()) return;
  // While the cooldown runs, the previous choice is erased, which makes UsePowerAction return
  // early. The other early returns of this method leave the blackboard as it was.
  if (bot.CastSpellCooldown > FixedPoint::Zero()) {
    WriteNoChoice(frame, blackboard, action);
    return;
  }
  const CardManager* cards = CardManager::Instance(frame, owner);
  std::int32_t slot = NoPower;
  // One slot is picked per scan. All tiles are then scored for that power alone, so powers are not
  // compared with each other.
  if (cards == nullptr || !cards->TryGetRandomAvailablePowerIndex(frame, slot)) return;
  const AIUtilityManager* utility = AIUtils::GetAIUtilityManager(frame, owner);
  const GridManager* grid = GridManager::Instance(frame);
  const PathManager* paths = PathManager::Instance(frame);
  if (utility == nullptr || grid == nullptr) return;
  const AIPowerData power = utility->GetPowerUtility(frame, static_cast<std::uint8_t>(slot));
  lockstep::DictPtr<std::uint16_t, AITileData> ground{};
  lockstep::DictPtr<std::uint16_t, AITileData> flying{};
  // The density grids are requested for the power's delay and feed the tile weights below.
  map->GetDensityGrid(power.Delay, ground, flying);

  const AISettings* settings = bot::AISettingsOf(frame);
  const SpellsAIConfig spells = settings != nullptr ? settings->CustomConfig.Spells : SpellsAIConfig{};
  FixedPoint flyingMultiplier = spells.FlyingCreepsWeightMultiplier;
  if (player.Hero.IsValid() && frame.Entities().Exists(player.Hero)) {
    // A hero without a ranged attack scales the flying weight further: 2 with a melee factor of
    // 1.5 gives 3. A missing hero, or one without AIBotUnit, leaves the configured value alone.
    if (const AIBotUnit* hero = frame.Entities().TryGet<AIBotUnit>(player.Hero); hero != nullptr && !hero->HasRangedAttack) {
      flyingMultiplier = flyingMultiplier * spells.FlyingCreepsWeightMultiplierWithHeroMelee;
    }
  }
  const FixedPoint shinyMultiplier = spells.ShinyCreepsWeightMultiplier;

  auto& heap = frame.Heap();
  lockstep::FrameDictionary<std::uint16_t, FixedPoint> exitWeights;
  // If this fails, maxExitWeight stays zero and the exit branch below is skipped, so the
  // unresolved dictionary is never read.
  const bool hasExitWeights = heap.TryResolve(tiles->TileDistanceToExitWeightData, exitWeights);
  FixedPoint maxExitWeight = FixedPoint::Zero();
  if (hasExitWeights) {
    for (const auto entry : exitWeights) maxExitWeight = std::max(maxExitWeight, entry.Value);
  }
  lockstep::FrameDictionary<std::uint16_t, AITileDirection> pathTiles;
  if (!heap.TryResolve(tiles->TileData, pathTiles)) return;

  const FixedPoint stopping = power.Stopping;
  // The floor applies to the exit scoring only. A stopping value of 0.1 counts as 0.25 there,
  // while the threat bonus uses the plain 0.1.
  const FixedPoint stopFactor = std::max(stopping, Fraction(16384));  // 0.25
  FixedPoint bestScore = FixedPoint::Zero();
  std::int32_t bestTile = NoTile;
  std::uint8_t bestSection = CentreSection;
  for (std::int32_t i = 0; i < pathTiles.Count(); ++i) {
    const std::uint16_t tile = pathTiles.EntryAt(i).Key;
    AITileDirection section = AITileDirection::Center;
    // Besides the weight, the call yields the section of the tile, which is stored only if this
    // tile becomes the best.
    FixedPoint w = AIUtils::GetTileWeight(frame, tile, power.GroundDamage, power.FlyingDamage, power.GroundSwarmDefense,
                                          power.FlyingSwarmDefense, flyingMultiplier, shinyMultiplier, ground, flying,
                                          map->CoverageByTile, tiles->TileDistanceToExitWeightData, section);
    // Powers that stop nothing are ranked by tile weight alone. Threat, exit and holder
    // adjustments are for stopping powers.
    if (stopping > FixedPoint::Zero()) {
      const FixedPoint threat = MovingThreat(frame, *grid, owner, tile, flyingMultiplier);
      const FixedVector2 centre = grid->GetTilePosition(tile);
      if (threat == FixedPoint::Zero()) {
        // Nothing here can be stopped, so the tile keeps a quarter of its weight and gets no exit
        // bonus.
        w = w / 4;
      } else {
        // Threat is capped at 3 so that one very fast creep cannot dominate. With stopping 0.5, a
        // threat of 2 doubles the weight, and a threat of 5 counts as 3 and gives 2.5 times.
        w = w * (FixedPoint::OneValue() + std::min(threat, FixedPoint::FromInt(3)) * stopping);
        if (maxExitWeight > FixedPoint::Zero()) {
          FixedPoint exitWeight = FixedPoint::Zero();
          static_cast<void>(exitWeights.TryGet(tile, exitWeight));
          const FixedPoint ratio = exitWeight / maxExitWeight;
          // Drawn for every such tile, also when the ratio alone decides.
          const FixedPoint toExit = paths != nullptr ? DistanceToExit(frame, *paths, centre) : FixedPoint::MaxValue();
          if (ratio >= Fraction(58982) || toExit <= grid->TileSize * 2) {  // 0.9
            // Next to the exit the density weight is replaced, not scaled, so even a tile of
            // weight zero can win. With stopping 0.8 the score is 800000.
            w = stopFactor * FixedPoint::FromInt(1000000);
          } else {
            // Here the ratio is below 0.9, so the gap stays above 0.11 and the division cannot hit
            // zero. The bonus grows steeply: ratio 0 divides by about 1.02, ratio 0.5 by 0.2601,
            // and close to 0.9 by about 0.0121.
            const FixedPoint gap = Fraction(66191) - ratio;  // 1.01
            w = w * stopFactor / (gap * gap);
          }
        }
      }
      // Applied last, so it also halves the fixed score of tiles next to the exit.
      if (!HasOccupiedOwnHolderNear(frame, owner, centre, grid->TileSize)) w = w / 2;
    }
    // The strict comparison against a start of zero means a tile without positive weight is never
    // chosen, and on a tie the tile met first stays.
    if (w > bestScore) {
      bestScore = w;
      bestTile = tile;
      bestSection = static_cast<std::uint8_t>(section);
    }
  }
  Write(frame, blackboard, action.PowerTargetAbsoluteValue, bestScore);
  // If no tile scored, the slot is dropped too, and the four values written equal those of
  // WriteNoChoice.
  Write(frame, blackboard, action.PowerIndex, bestTile == NoTile ? NoPower : slot);
  Write(frame, blackboard, action.PowerTargetTile, bestTile);
  Write(frame, blackboard, action.PowerTargetTileSector, bestSection);
}

// Turns a tile chosen in authored coordinates into a board position. For player index 1 the Y sign
// flips, so a tile at Y -3 is cast at Y 3.
FixedVector2 UsePowerAction::CastPosition(const GridManager& grid, std::uint16_t tile, AITileDirection section,
                                          PlayerIndex owner) {
  FixedVector2 position = grid.GetTilePosition(tile, section);
  if (owner.Index() == 1) position.Y = -position.Y;
  return position;
}

void UsePowerAction::Update(Frame& frame, const AIAction_UsePowerAction& action, EntityHandle entity, AIContext&) {
  const BotAgent agent = AgentOf(frame, entity);
  if (agent.Board == nullptr || agent.Bot == nullptr) return;
  const std::int32_t slot = agent.Board->GetInteger(frame, action.PowerIndex.Key);
  const std::int32_t tile = agent.Board->GetInteger(frame, action.PowerTargetTile.Key);
  const PlayerIndex owner = agent.Bot->Owner;
  const int ownerIndex = owner.Index();
  const GridManager* grid = GridManager::Instance(frame);
  // The owner range is checked before GetPlayerData is indexed with it below.
  if (slot < 0 || tile < 0 || grid == nullptr || ownerIndex < 0 || ownerIndex >= Frame::PlayerCount) return;
  // Both indices come from the blackboard: only a slot of the bot's hand and a tile of the grid.
  if (static_cast<std::size_t>(slot) >= frame.GetPlayerData(ownerIndex).Powers.size() ||
      tile >= std::int32_t{grid->ColumnCount} * grid->RowCount) {
    return;
  }
  const auto section = static_cast<AITileDirection>(agent.Board->GetByte(frame, action.PowerTargetTileSector.Key));
  const FixedVector2 position = CastPosition(*grid, static_cast<std::uint16_t>(tile), section, owner);

  const AIUtilityManager* utility = AIUtils::GetAIUtilityManager(frame, owner);
  const AIPowerData power = utility != nullptr ? utility->GetPowerUtility(frame, static_cast<std::uint8_t>(slot)) : AIPowerData{};
  // Creeps may have moved, been stunned or been held since the scan, so a stopping power checks
  // the tile again. One creep that flies, has no Unit or is away from own blockers is enough.
  if (power.Stopping > FixedPoint::Zero()) {
    bool worthStopping = false;
    ForEachMovingCreepOnTile(frame, *grid, owner, static_cast<std::uint16_t>(tile),
                             [&](EntityHandle creep, const Unit* unit, FixedPoint) {
                               worthStopping = worthStopping || unit == nullptr || unit->IsFlying() ||
                                               !NearOwnBlocker(frame, owner, EntityExtensions::Position(creep, frame));
                             });
    // Also reached when no movable creep is left on the tile. Only the power index is cleared and
    // the cooldown is not restarted, so a later scan can choose again without waiting.
    if (!worthStopping) {
      Write(frame, *agent.Board, action.PowerIndex, NoPower);
      return;
    }
  }
  EntityHandle playerEntity{};
  if (Player::Instance(frame, owner, &playerEntity) == nullptr) return;
  frame.Signals().UsePower(playerEntity, owner, static_cast<std::uint8_t>(slot), position);
  // The board is fetched again by entity, so this write does not rely on a pointer taken before
  // the signal, and it is skipped if the component is gone. Clearing the index keeps the same
  // choice from being cast twice.
  if (AIBlackboardComponent* board = frame.Entities().TryGet<AIBlackboardComponent>(entity)) {
    Write(frame, *board, action.PowerIndex, NoPower);
  }
  // Names the same cooldown field that the scan tests, which ties the next choice to this cast.
  RestartBotCooldown(frame, entity, owner, &BotDifficulty::CastSpellCooldownByWave, &AIBot::CastSpellCooldown);
}

// Works without the blackboard and without the spell cooldown: the config switch, the wave and the
// gold are the gates.
void BuyMercenaryPowerAction::Update(Frame& frame, EntityHandle entity, AIContext&) {
  if (frame.Config().MercenaryPowersDisabled) return;
  if (const WaveManager* waves = WaveManager::Instance(frame)) {
    const GameplaySettings* settings = rules::GameplaySettingsOf(frame);
    // The limit is inclusive: with AttackPowerWave 5, wave 4 returns and wave 5 goes on. Without a
    // wave manager or settings the wave is not checked.
    if (settings != nullptr && waves->CurrentWave() < settings->AttackPowerWave) return;
  }
  const BotAgent agent = AgentOf(frame, entity);
  if (agent.Bot == nullptr) return;
  const PlayerIndex owner = agent.Bot->Owner;
  EntityHandle playerEntity{};
  const Player* player = Player::Instance(frame, owner, &playerEntity);
  const CardManager* cards = CardManager::Instance(frame, owner);
  if (player == nullptr || cards == nullptr) return;
  // Gold equal to the cost is enough. The amount is only compared here, not deducted.
  if (player->Gold < cards->GetMercenaryPower(frame).Cost) return;
  frame.Signals().UseMercenaryPower(playerEntity, owner, 0, FixedVector2{});
}

}  // namespace sim
