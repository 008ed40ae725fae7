// The bot's unit brain: AIBotUnit with its system, the chase markers that spread the units over
// different creeps, and the scan, move and flee actions.

#include <algorithm>

#include "platform/lockstep/Log.h"
#include "simulation/bot/AIExtensions.h"
#include "simulation/bot/AIUtils.h"
#include "simulation/bot/ActionSupport.h"
#include "simulation/bot/BotActions.h"
#include "simulation/bot/BotSystems.h"
#include "simulation/bot/FrameBotOperations.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"
#include "simulation/targeting/PathQueries.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/RangeUtils.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FrameDictionary;
using lockstep::PlayerIndex;
using D = AITileDirection;
using namespace botactions;

namespace {

constexpr std::int32_t TileMapCapacity = 8;
// Half a second as a raw value, for comparing travel times without a conversion.
constexpr std::int64_t HalfSecondRaw = lockstep::FixedPoint::One / 2;
// Counts the first prediction too, so at most two corrections follow it.
constexpr std::int32_t MaxPredictions = 3;

bool Has(D set, D flag) { return (static_cast<std::int32_t>(set) & static_cast<std::int32_t>(flag)) != 0; }
D With(D set, D flag) { return static_cast<D>(static_cast<std::int32_t>(set) | static_cast<std::int32_t>(flag)); }
// Player 1's Up and Down are player 0's Down and Up.
D Mirrored(D section, bool isPlayer1) {
  if (!isPlayer1) return section;
  // Only the vertical sections swap; Center, Left and Right are the same for both players.
  if (section == D::Up) return D::Down;
  if (section == D::Down) return D::Up;
  return section;
}

// Takes one single section. A value that is none of the five is ignored, so a set of several flags
// has to be split up by the caller.
void SetWeight(AITileData& tile, D section, FixedPoint weight) {
  switch (section) {
    case D::Center: tile.CenterWeight = weight; break;
    case D::Up: tile.UpWeight = weight; break;
    case D::Down: tile.DownWeight = weight; break;
    case D::Left: tile.LeftWeight = weight; break;
    case D::Right: tile.RightWeight = weight; break;
    default: break;
  }
}

FixedPoint Length(FixedVector2 v) { return lockstep::Magnitude(v); }

const AIBot* BotOf(Frame& frame, PlayerIndex owner) {
  const AIBot* found = nullptr;
  frame.Entities().ForEach<AIBot>([&](EntityHandle, AIBot& bot) {
    // The walk has no early exit here, so the null test is what keeps the first match.
    if (found == nullptr && bot.Owner == owner) found = &bot;
  });
  return found;
}

// The creep is marked by a bot unit other than `entity`.
bool MarkedByOther(const AIBotUnitChaseTarget* marker, EntityHandle entity) {
  return marker != nullptr && marker->ChasedBy != entity;
}

// Tells whether the creep's ranged basic attack currently has the unit among its targets. A creep
// without such an attack, without behaviours or without a target list counts as not targeting it.
bool TargetsUnit(Frame& frame, const Unit& creepUnit, EntityHandle unit) {
  std::int32_t index = -1;
  if (!creepUnit.TryGetRangedBasicAttack(frame, index) || creepUnit.Behaviors.IsNone()) return false;
  const UnitBehavior behaviour = frame.Heap().ResolveList(creepUnit.Behaviors).Get(index);
  const auto* ability = behaviour.TryAbility();
  lockstep::FrameList<TargetPosition> targets;
  if (ability == nullptr || !frame.Heap().TryResolve(ability->Targets, targets)) return false;
  for (std::int32_t i = 0; i < targets.Count(); ++i) {
    if (targets.Get(i).Target == unit) return true;
  }
  return false;
}

FixedVector2 Predict(Frame& frame, EntityHandle creep, FixedPoint time, FixedPoint offset) {
  FixedPoint past = FixedPoint::Zero();
  // Only X and Y of the prediction are kept; the value returned through `past` is not used.
  const auto p = MovementUtils::PredictPosition(frame, creep, time, offset, past);
  return {p.X, p.Y};
}

// Moves the unit's chase marker to `target` (none releases it).
void MoveChaseMarker(Frame& frame, EntityHandle entity, EntityHandle target) {
  // A chase is stored on both sides: the unit names its creep in ChaseTarget, and the creep's
  // marker names the unit in ChasedBy. This function changes both together, so chase changes
  // should go through it.
  auto& store = frame.Entities();
  const EntityHandle old = store.Get<AIBotUnit>(entity).ChaseTarget;
  if (Exists(frame, old)) {
    // The marker is removed only if it still names this unit. Another unit may have replaced it,
    // and removing that one would release a creep that is being chased.
    if (const auto* marker = store.TryGet<AIBotUnitChaseTarget>(old); marker != nullptr && marker->ChasedBy == entity) {
      store.Remove<AIBotUnitChaseTarget>(old);
    }
  }
  // Fetched again instead of kept from above, because removing a marker may move the record.
  store.Get<AIBotUnit>(entity).ChaseTarget = target;
  if (Exists(frame, target)) {
    AIBotUnitChaseTarget marker{};
    marker.ChasedBy = entity;
    store.Set(target, marker);
  }
}

// The drag a player's command asks for: the selection rules move the unit, its squad or its post.
void Drag(Frame& frame, EntityHandle entity, FixedVector2 destination, std::uint16_t tile) {
  frame.Signals().DragSelectable(entity, destination, tile);
}

}  // namespace

// ------------------------------------------------------------------ AIBotUnit

void RecordMethods<AIBotUnit>::Initialize(Frame& frame, PlayerIndex player, std::optional<FixedVector2> centre,
                                          std::optional<FixedPoint> range,
                                          lockstep::DictPtr<std::uint16_t, AITileDirection> pathTiles) {
  AIBotUnit& self = Self();
  // At zero the first scan may look for a target at once.
  self.MoveCooldown = FixedPoint::Zero();
  self.Block = FixedPoint::OneValue();
  self.Owner = player;
  const AIBot* bot = BotOf(frame, player);
  // Without a bot for this player the unit counts as enabled.
  self.IsDisabled = bot != nullptr && bot->UnitsDisabled;
  // Brings the centre to the half with negative Y, so (3, 5) becomes (3, -5). The range test below
  // then compares it with tile positions in that half. The parameter is a copy, so the caller's
  // value stays unchanged.
  if (centre.has_value() && centre->Y > FixedPoint::Zero()) centre->Y = -centre->Y;
  auto& heap = frame.Heap();
  // Frees the map of an earlier call first, so initializing twice does not leak it.
  heap.Free(self.TileDistanceWeight);
  // Allocated before the path tiles are resolved. If that fails, the unit still counts as
  // initialized, with an empty map.
  self.TileDistanceWeight = heap.AllocateDictionary<std::uint16_t, AITileData>(TileMapCapacity);
  const GridManager* grid = GridManager::Instance(frame);
  FrameDictionary<std::uint16_t, AITileDirection> tiles;
  if (!heap.TryResolve(pathTiles, tiles)) return;
  auto map = heap.ResolveDictionary(self.TileDistanceWeight);
  const bool isPlayer1 = player.Index() == 1;
  // The range filter needs the centre, the range and the grid. If one is missing, the other branch
  // takes every path tile without a distance test.
  const bool ranged = centre.has_value() && range.has_value() && grid != nullptr;
  for (std::int32_t i = 0; i < tiles.Count(); ++i) {
    const auto entry = tiles.EntryAt(i);
    AITileData data{};
    if (ranged) {
      const auto reach = [&](D section) {
        return RangeUtils::IsPositionInRange(*centre, *range, grid->GetTilePosition(entry.Key, section));
      };
      for (const D section : {D::Center, D::Up, D::Down, D::Left, D::Right}) {
        // Center is tried for each tile, the four sides only if the path tile has that flag.
        if (section != D::Center && !Has(entry.Value, section)) continue;
        if (!reach(section)) continue;
        // The range was tested with the section as the grid knows it; only the stored one is
        // mirrored. For player 1 an Up section in reach is stored as Down with weight 1.
        const D stored = Mirrored(section, isPlayer1);
        data.EnabledDirections = With(data.EnabledDirections, stored);
        SetWeight(data, stored, FixedPoint::OneValue());
      }
    } else {
      // Without a range Center is always enabled, plus the flags of the tile. Up and Left for
      // player 0 give Center, Up and Left, each with weight 1.
      data.EnabledDirections = D::Center;
      SetWeight(data, D::Center, FixedPoint::OneValue());
      for (const D section : {D::Up, D::Down, D::Left, D::Right}) {
        if (!Has(entry.Value, section)) continue;
        const D stored = Mirrored(section, isPlayer1);
        data.EnabledDirections = With(data.EnabledDirections, stored);
        SetWeight(data, stored, FixedPoint::OneValue());
      }
    }
    // A tile with no section in reach is stored too, so the map has the same keys as the path set.
    map.Set(entry.Key, data);
  }
}

// Lowers a creep's weight when several creeps near it are already chased by other units. With
// multiplier 1 and 4 marked creeps the factor is 1 / 4. Fewer than two marked creeps or a
// multiplier of zero or less give 1, which also keeps the divisor above zero.
FixedPoint RecordMethods<AIBotUnit>::SpreadFactor(std::int32_t marked, FixedPoint multiplier) {
  if (multiplier <= FixedPoint::Zero() || marked < 2) return FixedPoint::OneValue();
  return FixedPoint::OneValue() / (multiplier * marked);
}

// The weight grows as the creep gets nearer to the exit. With maxPath 100 and k 1, a creep 50 from
// the exit weighs 0.5.
FixedPoint RecordMethods<AIBotUnit>::CreepWeight(FixedPoint toExit, FixedPoint maxPath, FixedPoint k) {
  // A board without path length (MaxPathDistance 0) counts every creep as at its start.
  const FixedPoint m = maxPath > FixedPoint::Zero() ? toExit / maxPath : FixedPoint::Zero();
  FixedPoint w = (FixedPoint::OneValue() - m) * k;
  // Below 0.3 of the path the weight jumps: 20 out of 100 gives 0.8 * 2 / 0.2 = 8. The test for m
  // above zero keeps the division valid, so a creep at the exit itself weighs plain k.
  if (m > FixedPoint::Zero() && m < FixedPoint::FromRaw(19661)) w = w * 2 / m;  // 0.3
  return w;
}

// Relies on Deinitialize resetting the pointer after it frees the map.
bool RecordMethods<AIBotUnit>::IsInitialized() const { return Self().TileDistanceWeight.Handle != 0; }

void RecordMethods<AIBotUnit>::Update(Frame& frame, EntityHandle entity) {
  AIBotUnit& self = Self();
  const FixedVector2 d = EntityExtensions::IdlePosition(entity, frame) - EntityExtensions::Position(entity, frame);
  // Compares squares, which saves the root. The idle time starts again at zero as soon as the unit
  // is farther from its idle position than the limit.
  if (d.X * d.X + d.Y * d.Y > FixedPoint::FromRaw(IdleDistanceSquaredRaw)) {
    self.IdlePositionTime = FixedPoint::Zero();
  } else {
    self.IdlePositionTime = self.IdlePositionTime + frame.DeltaTime();
  }
  // Goes on falling below zero, so readers must test for zero or less and not for equality.
  self.MoveCooldown = self.MoveCooldown - frame.DeltaTime();
}

// Gives back what the unit holds outside its own record: the weight map on the frame heap and its
// marker on the chased creep. Without this the creep would stay marked, and other units would keep
// skipping it.
void RecordMethods<AIBotUnit>::Deinitialize(Frame& frame, EntityHandle entity) {
  AIBotUnit& self = Self();
  frame.Heap().Free(self.TileDistanceWeight);
  self.TileDistanceWeight = {};
  if (Exists(frame, self.ChaseTarget)) {
    // As when moving a marker, only one that names this unit may be removed.
    if (const auto* marker = frame.Entities().TryGet<AIBotUnitChaseTarget>(self.ChaseTarget);
        marker != nullptr && marker->ChasedBy == entity) {
      frame.Entities().Remove<AIBotUnitChaseTarget>(self.ChaseTarget);
    }
  }
  self.ChaseTarget = EntityHandle{};
}

// Refreshes the tile weights around the unit's idle position, not its current one, so a unit on
// its way is weighed from its post.
void RecordMethods<AIBotUnit>::Scan(Frame& frame, EntityHandle entity, PlayerIndex player) {
  const AITileManager* tiles = AITileManager::Instance(frame);
  const GridManager* grid = GridManager::Instance(frame);
  if (tiles == nullptr || grid == nullptr) return;
  FixedVector2 position = EntityExtensions::IdlePosition(entity, frame);
  // Player 1's position is flipped to the side on which the tile lookup works.
  if (player.Index() == 1) position.Y = -position.Y;
  std::uint16_t tile = 0;
  if (!tiles->TryGetClosestTileInPath(frame, position, tile)) return;
  D section = D::Center;
  grid->GetClosestTileSector(position, tiles->GetTileDirections(frame, tile), section);
  AIExtensions::SetDistanceWeight(Self().TileDistanceWeight, frame, tile, section, FixedPoint::OneValue(),
                                  FixedPoint::FromRaw(328));  // 0.005
}

// Picks the enemy creep worth moving to and the point where the unit would meet it. It filters out
// creeps that the unit can't or shouldn't take, predicts where each one left will be on arrival,
// and keeps the heaviest. It also reports the weight of the creep now being blocked, so the caller
// can compare staying with moving, and it may move the chase marker.
void RecordMethods<AIBotUnit>::GetCandidateUnitPosition(Frame& frame, const GridManager& grid, EntityHandle entity,
                                                        PlayerIndex player, const Movement* movement,
                                                        FixedPoint positionOffset, FixedPoint& currentWeight,
                                                        AICandidatePosition& candidate) {
  // Both outputs are reset first, so each early return reports no weight and no candidate.
  currentWeight = FixedPoint::Zero();
  candidate = AICandidatePosition{};
  if (AITileManager::Instance(frame) == nullptr) {
    lockstep::Log::Error("AITileManager not found.");
    return;
  }
  const AIManager* map = AIManager::Instance(frame, player);
  if (map == nullptr) {
    lockstep::Log::Error("AIManager not found.");
    return;
  }
  if (movement == nullptr || map->LastFrameAbsoluteMaximum <= FixedPoint::Zero()) return;
  auto& store = frame.Entities();
  // The movement may name another entity as the one that moves; the speed is then taken from that
  // one.
  const EntityHandle mover = Exists(frame, movement->entity) ? movement->entity : entity;
  const FixedPoint speed = MovementUtils::GetFinalSpeed(frame, mover, movement->Speed);
  // Speed is a divisor in the travel times below.
  if (speed <= FixedPoint::Zero()) return;
  const FixedPoint lastMaximum = map->LastFrameAbsoluteMaximum;

  const FixedVector2 u = EntityExtensions::Position(entity, frame);
  // Zero means no movement range, and the range test in the walk is then skipped.
  FixedPoint range = FixedPoint::Zero();
  FixedVector2 centre{};
  if (const MovementRange* movementRange = store.TryGet<MovementRange>(entity)) {
    range = movementRange->Range;
    centre = movementRange->RangeCenter;
  }
  // For a squad the first living member supplies the flying, block and lifetime data, while
  // position and marker stay with the squad entity.
  EntityHandle member = entity;
  if (const Squad* squad = store.TryGet<Squad>(entity)) member = squad->GetFirstAliveEntity(frame);
  const Unit* unit = Exists(frame, member) ? store.TryGet<Unit>(member) : nullptr;
  const bool unitFlies = unit != nullptr && unit->IsFlying();
  const Block* ownBlock = Exists(frame, member) ? store.TryGet<Block>(member) : nullptr;
  const EntityHandle blocking = ownBlock != nullptr && ownBlock->Target.IsValid() ? ownBlock->Target : EntityHandle{};
  const TimeToLive* timeToLive = Exists(frame, member) ? store.TryGet<TimeToLive>(member) : nullptr;
  const AISettings* settings = bot::AISettingsOf(frame);
  const UnitsAIConfig units = settings != nullptr ? settings->CustomConfig.Units : UnitsAIConfig{};
  // The distance a creep must have walked before a melee unit goes for it. A tile size of 2 and 3
  // tiles give 6.
  const FixedPoint minTravel = grid.TileSize * units.CreepsMinTilesFromStartForMelees;
  const PathManager* paths = PathManager::Instance(frame);
  const FixedPoint maxPath = paths != nullptr ? paths->MaxPathDistance : FixedPoint::Zero();
  const Gameplay* gameplay = Gameplay::Instance(frame);
  const bool ranged = Self().HasRangedAttack;

  FixedPoint forwardOffset = FixedPoint::Zero();
  FixedPoint bestWeight = FixedPoint::Zero();
  EntityHandle bestCreep{};
  FixedVector2 bestPosition{};
  // Only reads happen in the walk, so its references stay valid.
  store.ForEach<FollowPath>([&](EntityHandle creep, FollowPath& follow) {
    if (EntityExtensions::Owner(creep, frame) == player) return;
    const Unit* creepUnit = store.TryGet<Unit>(creep);
    const Target* target = store.TryGet<Target>(creep);
    if (creepUnit == nullptr || target == nullptr || target->IsDisabled || !store.Has<Health>(creep) ||
        !store.Has<Movement>(creep)) {
      return;
    }
    if (!ranged) {
      const Block* creepBlock = store.TryGet<Block>(creep);
      // A melee unit stops creeps by blocking, so flying creeps and those that can't be blocked
      // are no targets for it.
      if (creepUnit->IsFlying() || creepBlock == nullptr || creepBlock->IgnoreBlock || creepBlock->IsDisabled) return;
    }
    // This is what spreads the units: a creep marked by another unit is skipped, one marked by
    // this unit stays open to it.
    if (MarkedByOther(store.TryGet<AIBotUnitChaseTarget>(creep), entity)) return;
    const FixedVector2 now = EntityExtensions::Position(creep, frame);
    // A first guess, as if the creep stood still.
    FixedPoint time = Length(now - u) / speed;
    // A unit with limited lifetime skips creeps that it would not reach in time.
    if (timeToLive != nullptr && !timeToLive->isDisabled && timeToLive->RemainingTime() < time) return;
    FixedPoint toExit = FixedPoint::Zero();
    FixedPoint total = FixedPoint::Zero();
    // Without a path instance there is no distance to weigh.
    if (!follow.GetDistanceToExitAndTotalDistance(frame, creep, toExit, total)) return;
    // The distance walked is the total minus what is left. With 60 in total and 57 to go the creep
    // has walked 3, too little for a minimum of 6. If it is already shooting at this unit, the
    // unit is sent forward instead of waiting under fire.
    if (!ranged && total - toExit < minTravel) {
      if (TargetsUnit(frame, *creepUnit, member)) forwardOffset = minTravel;
      return;
    }
    FixedVector2 p = Predict(frame, creep, time, positionOffset);
    // The meeting point depends on the travel time and the travel time on the meeting point, so
    // both are corrected in turn. A guess of 2 s whose point takes 2.8 s to reach is predicted
    // again with 2.8. If that point takes 3 s, the change of 0.2 is within half a second and the
    // loop ends.
    for (std::int32_t predictions = 1; predictions < MaxPredictions; ++predictions) {
      const FixedPoint next = Length(p - u) / speed;
      const FixedPoint change = next > time ? next - time : time - next;
      if (change.Raw <= HalfSecondRaw) break;
      time = next;
      p = Predict(frame, creep, time, positionOffset);
    }
    if (range > FixedPoint::Zero() && !RangeUtils::IsPositionInRange(centre, range, p)) return;
    // Ground units may only be sent to points on the path; flying units are exempt.
    if (unit != nullptr && !unitFlies && !grid.IsPositionInPath(frame, p)) return;
    std::int32_t marked = 0;
    store.ForEach<AIBotUnitChaseTarget>([&](EntityHandle other, AIBotUnitChaseTarget& marker) {
      // The unit's own marker doesn't count, or its present chase would lower the weight of creeps
      // nearby.
      if (marker.ChasedBy == entity) return;
      if (Length(EntityExtensions::Position(other, frame) - now) <= units.TargetDistributionRange) ++marked;
    });
    FixedPoint k = SpreadFactor(marked, units.TargetDistributionMultiplier);
    if (const AICreepData* data = store.TryGet<AICreepData>(creep)) k = k * data->BlockWeightMultiplier;
    const FixedPoint w = AIUtils::ApplyCreepWeightMultipliers(frame, gameplay, creep, CreepWeight(toExit, maxPath, k));
    // Set only if the blocked creep passed all the filters above; otherwise staying counts as
    // zero.
    if (creep == blocking) currentWeight = w;
    // With equal weights the creep visited last wins, and a creep of weight zero can still be
    // chosen.
    if (w >= bestWeight) {
      bestWeight = w;
      bestCreep = creep;
      bestPosition = p;
    }
  });

  // Going forward overrides the best creep. Staying is set to zero and the position gets twice the
  // last maximum, so it outweighs the normal candidates.
  if (forwardOffset > FixedPoint::Zero()) {
    candidate.Position = PathQueries::GetClosestPathPositionWithOffset(frame, u, forwardOffset, false);
    currentWeight = FixedPoint::Zero();
    candidate.AbsoluteWeight = lastMaximum > FixedPoint::Zero() ? lastMaximum * 2 : FixedPoint::OneValue();
  } else {
    candidate.Position = bestPosition;
    candidate.AbsoluteWeight = bestWeight;
  }
  const AIBotUnit& self = Self();
  // The marker moves if another creep outweighs the present one, say 0.8 against 0.5, or if the
  // unit has no blocked creep of any weight. In the second case bestCreep may be empty, which
  // releases the old marker.
  const bool moves = (candidate.AbsoluteWeight > FixedPoint::Zero() && candidate.AbsoluteWeight > currentWeight &&
                      bestCreep != self.ChaseTarget) ||
                     currentWeight <= FixedPoint::Zero();
  // Markers are components: moving one may move this record, so nothing of it is read after.
  if (moves) MoveChaseMarker(frame, entity, bestCreep);
}

// ------------------------------------------------------------------ AIBotUnitSystem

void AIBotUnitSystem::Update(Frame& frame) {
  frame.Entities().ForEach<AIBotUnit>([&](EntityHandle entity, AIBotUnit& unit) { unit.Update(frame, entity); });
}

void AIBotUnitSystem::RemoveBotUnits(Frame& frame) {
  // Collected first: removing while the walk runs would move the entries under it.
  std::vector<EntityHandle> units;
  frame.Entities().ForEach<AIBotUnit>([&](EntityHandle entity, AIBotUnit&) { units.push_back(entity); });
  for (const EntityHandle entity : units) frame.Entities().Remove<AIBotUnit>(entity);
}

// Runs the cleanup while the component can still be read, since it needs the map pointer and the
// chase target.
void AIBotUnitSystem::OnRemoved(Frame& frame, EntityHandle entity, AIBotUnit* component) {
  component->Deinitialize(frame, entity);
}

// ------------------------------------------------------------------ actions

void ScanUnitAction::Update(Frame& frame, const AIAction_ScanUnitAction& action, EntityHandle entity, AIContext&) {
  auto& store = frame.Entities();
  if (!Exists(frame, entity)) return;
  AIBotUnit* botUnit = store.TryGet<AIBotUnit>(entity);
  if (!store.Has<AIBlackboardComponent>(entity) || botUnit == nullptr || botUnit->IsDisabled) return;
  const PlayerIndex owner = EntityExtensions::Owner(entity, frame);
  // The tutorial may switch the bot's units off after set-up.
  if (const AIBot* bot = BotOf(frame, owner); bot != nullptr && bot->UnitsDisabled) return;
  const Player* player = Player::Instance(frame, owner);
  const GridManager* grid = GridManager::Instance(frame);
  const AIManager* map = AIManager::Instance(frame, owner);
  if (player == nullptr || player->IsDisabled || grid == nullptr || PathManager::Instance(frame) == nullptr ||
      map == nullptr || map->LastFrameAbsoluteMaximum <= FixedPoint::Zero()) {
    return;
  }
  // These values are written while the move is on cooldown: staying counts 1 and the target 0, so
  // the comparison gives no reason to move.
  FixedPoint current = FixedPoint::OneValue();
  FixedVector2 targetPosition{};
  FixedPoint targetWeight = FixedPoint::Zero();
  if (botUnit->MoveCooldown <= FixedPoint::Zero()) {
    // A squad entity may have no Movement of its own, so the one of its first member is used.
    EntityHandle mover = entity;
    if (const Squad* squad = store.TryGet<Squad>(entity)) mover = squad->GetFirstEntityInSquad(frame);
    const Movement* movement = Exists(frame, mover) ? store.TryGet<Movement>(mover) : nullptr;
    botUnit->Scan(frame, entity, owner);
    const Unit* unit = store.TryGet<Unit>(entity);
    // Ranged units aim for a point offset from the creep: a main range of 4 with a multiplier of
    // 0.5 gives 2. Melee units go to the creep itself.
    const FixedPoint offset = botUnit->HasRangedAttack && unit != nullptr
                                  ? unit->MainRange * action.TargetOffsetRangeMultiplier
                                  : FixedPoint::Zero();
    AICandidatePosition candidate{};
    botUnit->GetCandidateUnitPosition(frame, *grid, entity, owner, movement, offset, current, candidate);
    targetPosition = candidate.Position;
    targetWeight = candidate.AbsoluteWeight;
  }
  // Fetched only now, and the bot unit is fetched again below, because the candidate search may
  // have added or removed markers and so moved records.
  AIBlackboardComponent& board = store.Get<AIBlackboardComponent>(entity);
  Write(frame, board, action.CurrentPositionAbsoluteValue, current);
  Write(frame, board, action.TargetPosition, targetPosition);
  Write(frame, board, action.TargetPositionAbsoluteValue, targetWeight);
  Write(frame, board, action.IdlePositionTime, store.Get<AIBotUnit>(entity).IdlePositionTime);
}

void MoveUnitAction::Update(Frame& frame, const AIAction_MoveUnitAction& action, EntityHandle entity, AIContext&) {
  auto& store = frame.Entities();
  if (!Exists(frame, entity)) return;
  const AIBlackboardComponent* board = store.TryGet<AIBlackboardComponent>(entity);
  AIBotUnit* botUnit = store.TryGet<AIBotUnit>(entity);
  if (board == nullptr || botUnit == nullptr) return;
  // The cooldown starts before the destination is checked, so a destination without a tile uses it
  // up too. If no difficulty is found, the old value stays.
  if (const auto cooldown = BotCooldown(frame, botUnit->Owner, &BotDifficulty::MoveUnitsCooldownByWave)) {
    botUnit->MoveCooldown = *cooldown;
  }
  const FixedVector2 destination = board->GetVector2(frame, action.WorldPosition.Key);
  const GridManager* grid = GridManager::Instance(frame);
  std::uint16_t tile = 0;
  if (grid != nullptr && grid->TryGetClosestTile(destination, tile)) Drag(frame, entity, destination, tile);
}

void FleeUnitAction::Update(Frame& frame, const AIAction_FleeUnitAction& action, EntityHandle entity, AIContext&) {
  auto& store = frame.Entities();
  if (!Exists(frame, entity)) return;
  const AIBlackboardComponent* board = store.TryGet<AIBlackboardComponent>(entity);
  if (board == nullptr) return;
  const FixedVector2 threat = board->GetVector2(frame, action.TargetPosition.Key);
  FixedVector2 position{};
  FixedPoint offset = FixedPoint::OneValue();
  if (const Squad* squad = store.TryGet<Squad>(entity)) {
    // A squad is measured from its idle position and keeps the base offset of 1. The other two
    // cases use the current position and add their range to it.
    position = squad->IdlePosition;
  } else if (const Block* block = store.TryGet<Block>(entity)) {
    position = EntityExtensions::Position(entity, frame);
    // Block is tested before Unit, so an entity with both keeps clear by its block range and not
    // by its main range.
    offset = block->Range + FixedPoint::OneValue();
  } else if (const Unit* unit = store.TryGet<Unit>(entity)) {
    position = EntityExtensions::Position(entity, frame);
    offset = unit->MainRange + FixedPoint::OneValue();
  }
  const AISettings* settings = bot::AISettingsOf(frame);
  const FixedPoint extra = settings != nullptr ? settings->CustomConfig.Units.FleeExtraDistance : FixedPoint::Zero();
  // A block range of 1.5 with an extra distance of 0.5 gives 1.5 + 1 + 0.5 = 3.
  offset = offset + extra;
  const FixedVector2 destination = PathQueries::GetClosestPathPositionWithOffset(frame, threat, offset, false);
  // Skips the order when the unit is already nearer to the destination than the extra distance,
  // which avoids repeated tiny moves. With an extra distance of zero it never skips.
  if (Length(destination - position) < extra) return;
  const GridManager* grid = GridManager::Instance(frame);
  std::uint16_t tile = 0;
  // Unlike the move action, fleeing neither checks nor restarts the move cooldown.
  if (grid != nullptr && grid->TryGetClosestTile(destination, tile)) Drag(frame, entity, destination, tile);
}

}  // namespace sim
