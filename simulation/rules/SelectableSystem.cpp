/*
 * Turns player drags into moves of units and squads, and switches touch areas on at spawn and off
 * at death. Update mirrors the animators' facing, then passes each drag command of the tick to
 * ProcessCommand, which checks it and raises the DragSelectable signal. The DragSelectable handler
 * resolves the entity to a unit, checks tile and board half, informs the unit's behaviours and
 * finally moves the idle position of the squad or, without one, of the entity. Refused drags are
 * logged, not raised as errors to the caller.
 */
#include "simulation/rules/SelectableSystem.h"

#include <algorithm>
#include <string>

#include "platform/lockstep/Log.h"
#include "simulation/core/Commands.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/FrameSignals.h"
#include "simulation/core/VeyLog.h"
#include "simulation/lifecycle/UnitLife.h"
#include "simulation/rules/CommandsOfTick.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/targeting/TargetSearch.h"
#include "simulation/units/RangeUtils.h"

namespace sim {

namespace {

using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;
using lockstep::PlayerIndex;

// Handles stored in records can outlive their entity, so being valid is not enough; the store must
// still know it.
bool IsLive(Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

// The unit whose tile, board half and behaviours a drag concerns: the entity itself, or for a
// squad entity (which has no Unit of its own) its first member that still exists.
EntityHandle DraggedUnit(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  if (store.Has<Unit>(entity)) return entity;
  const Squad* squad = store.TryGet<Squad>(entity);
  lockstep::FrameList<EntityHandle> members;
  // An entity that is neither a unit nor a squad, or a squad whose member list cannot be resolved,
  // yields None, which the caller reports.
  if (squad == nullptr || !frame.Heap().TryResolve(squad->Entities, members)) return EntityHandle::None;
  for (std::int32_t i = 0; i < members.Count(); ++i) {
    // With members dead, A, B this returns A; list order decides who stands for the squad.
    if (IsLive(frame, members[i]) && store.Has<Unit>(members[i])) return members[i];
  }
  return EntityHandle::None;
}

// The squad a drag moves: the entity's own, else that of its unit when that squad still exists.
EntityHandle SquadOf(Frame& frame, EntityHandle entity, EntityHandle unitEntity) {
  auto& store = frame.Entities();
  if (store.Has<Squad>(entity)) return entity;
  const Unit* unit = store.TryGet<Unit>(unitEntity);
  // A unit may still name a squad that is gone. None is returned then, and the drag moves the
  // entity by itself.
  if (unit != nullptr && IsLive(frame, unit->Squad) && store.Has<Squad>(unit->Squad)) return unit->Squad;
  return EntityHandle::None;
}

void MoveUnitPost(Frame& frame, EntityHandle entity, FixedVector2 worldPosition) {
  auto& store = frame.Entities();
  // The idle position belongs to Block, so an entity without one has nothing to move.
  if (!store.Has<Block>(entity)) return;
  const Unit* unit = store.TryGet<Unit>(entity);
  const Respawn* respawn = store.TryGet<Respawn>(entity);
  // Requires all three: the Hero tag, a Respawn component and a running respawn. A hero that is
  // alive takes the walking path below.
  const bool waitingToRespawn =
      unit != nullptr && HasFlag(unit->Tags, EUnitTags::Hero) && respawn != nullptr && respawn->IsRunning;
  if (waitingToRespawn) {
    // A dead hero comes back where it was sent, without walking there.
    if (VeyTransform* transform = store.TryGet<VeyTransform>(entity)) {
      // The position is set directly, with the third coordinate zero, because the drag gives only
      // two.
      transform->Position = FixedVector3{worldPosition.X, worldPosition.Y, FixedPoint::Zero()};
    }
    if (Block* block = store.TryGet<Block>(entity)) block->MoveIdlePositionByUser(frame, worldPosition, false);
    return;
  }
  if (Block* block = store.TryGet<Block>(entity)) block->MoveIdlePositionByUser(frame, worldPosition, true);
}

}  // namespace

void SelectableSystem::Update(Frame& frame) {
  const Gameplay* gameplay = Gameplay::Instance(frame);
  if (gameplay == nullptr || !gameplay->IsActive()) {
    // Drags of an inactive match are refused within their own tick, and facing is not refreshed
    // either.
    RefuseGameplayCommands(frame, GameplayCommands::Drags);
    return;
  }
  auto& store = frame.Entities();
  store.ForEach<Selectable>([&](EntityHandle entity, Selectable& selectable) {
    if (const Animator* animator = store.TryGet<Animator>(entity)) {
      // A horizontal direction of exactly zero counts as not negative, so it is passed as false.
      selectable.FollowFacing(animator->Direction.X < FixedPoint::Zero());
    }
  });
  // The result is ignored on purpose of independence: one refused command does not stop the next.
  for (const auto& [sender, command] : CommandsOfTick<DragDraggableCommand>(frame)) ProcessCommand(frame, sender, command);
}

bool SelectableSystem::ProcessCommand(Frame& frame, PlayerIndex sender, const DragDraggableCommand& command) {
  // Existence comes first, because the ownership check looks the entity up in the frame.
  if (!IsLive(frame, command.Entity)) {
    VeyLog::InvalidCommand("Dragged entity is invalid.");
    return false;
  }
  if (!EntityExtensions::IsOwnedBy(command.Entity, frame, sender)) {
    VeyLog::InvalidCommand("Dragged entity that the player does not own.");
    return false;
  }
  if (!IsTileOnBoard(frame, command.Tile)) {
    char text[96];
    // The returned size is the length the full text would have had, which can exceed the buffer,
    // so the view is cut to the smaller of the two.
    const auto written = fmt::format_to_n(text, sizeof text, "Dragged to a tile outside the board. Tile: {0}", command.Tile);
    VeyLog::InvalidCommand(std::string_view(text, std::min(written.size, sizeof text)));
    return false;
  }
  // The tile is narrowed only after the board check on the wide value. On a board of 80 tiles,
  // 65541 is refused above; narrowed first, it would have become 5 and passed.
  frame.Signals().DragSelectable(command.Entity, command.WorldPosition, static_cast<std::uint16_t>(command.Tile));
  return true;
}

bool SelectableSystem::IsTileOnBoard(Frame& frame, std::int64_t tile) {
  const GridManager* grid = GridManager::Instance(frame);
  if (grid == nullptr || tile < 0) return false;
  // One factor is widened first, so the product is computed in 64 bits. Ten columns and eight rows
  // accept tiles 0 to 79.
  return tile < static_cast<std::int64_t>(grid->ColumnCount) * grid->RowCount;
}

// Repeats the existence and tile checks of ProcessCommand, because the signal can also be raised
// without a command. Ownership is not checked here; that applies to commands alone.
void SelectableSystem::DragSelectable(Frame& frame, EntityHandle entity, FixedVector2 worldPosition, std::uint16_t tile) {
  if (!IsLive(frame, entity)) {
    VeyLog::InvalidCommand("Dragged entity is invalid.");
    return;
  }
  const EntityHandle unitEntity = DraggedUnit(frame, entity);
  if (!unitEntity.IsValid()) {
    VeyLog::InvalidCommand("Dragged entity that is no unit.");
    return;
  }
  // Stored and read again by target search every tick, so it must name a tile of the board.
  if (!IsTileOnBoard(frame, tile)) {
    VeyLog::InvalidCommand("Dragged to a tile outside the board. Tile: " + std::to_string(tile));
    return;
  }
  auto& store = frame.Entities();
  Unit& unit = store.Get<Unit>(unitEntity);
  unit.SetCurrentTile(tile);
  // Not null here, since IsTileOnBoard returns false without a grid.
  const GridManager* grid = GridManager::Instance(frame);
  // Only ground movers are bound to the paths; other movement spaces may be dropped on any tile of
  // the board.
  if (unit.MovementSpace == EMovementSpace::Ground && !grid->IsTileInPath(frame, tile)) {
    VeyLog::InvalidCommand("Dragged a ground unit to a tile off the paths. Tile: " + std::to_string(tile));
    return;
  }
  const VeyTransform* transform = store.TryGet<VeyTransform>(unitEntity);
  // The side is judged from where the unit stands now, so a unit without a transform cannot be
  // dragged.
  if (transform == nullptr || !TargetSearcher::IsTargetInCasterSide(worldPosition, *transform)) {
    VeyLog::InvalidCommand("Dragged to the other side of the board.");
    return;
  }

  // Last use of the unit reference and the transform pointer: handlers may change the store, so
  // everything after this works from handles and looks components up again.
  lifecycle::OnDragEnded(frame, unit, unitEntity, worldPosition);
  // The behaviours' drag handlers may have changed the store.
  if (!IsLive(frame, entity)) return;
  if (const EntityHandle squad = SquadOf(frame, entity, unitEntity); squad.IsValid()) {
    // The range asked for is the squad entity's own MovementRange, not that of the member standing
    // in for it.
    if (IsPositionInRange(frame, squad, worldPosition)) Squad::SetIdlePosition(frame, squad, worldPosition);
    return;
  }
  if (IsPositionInRange(frame, entity, worldPosition)) MoveUnitPost(frame, entity, worldPosition);
}

bool SelectableSystem::IsPositionInRange(Frame& frame, EntityHandle entity, FixedVector2 worldPosition) {
  if (!IsLive(frame, entity)) return false;
  const MovementRange* range = frame.Entities().TryGet<MovementRange>(entity);
  // A missing or non-positive range means unlimited movement, not a unit that is pinned in place.
  if (range == nullptr || range->Range <= FixedPoint::Zero()) return true;
  if (RangeUtils::IsPositionInRange(range->RangeCenter, range->Range, worldPosition)) return true;
  lockstep::Log::Error("Trying to move barrack soldier (or unit) outside its range");
  return false;
}

void SelectableSystem::OnSpawn(Frame& frame, EntityHandle entity) {
  auto& store = frame.Entities();
  Selectable* selectable = store.TryGet<Selectable>(entity);
  if (selectable == nullptr) return;
  FixedVector2 bounds{};
  FixedVector2 offset{};
  // Bounds are set up only when the animator can supply them; otherwise the component keeps those
  // it has.
  if (const Animator* animator = store.TryGet<Animator>(entity); animator != nullptr && animator->GetTouchBounds(frame, bounds, offset)) {
    selectable->Initialize(frame, bounds, offset, true, entity);
  }
  // Enabled even without touch bounds, and after Initialize so that the new bounds are in place
  // first.
  selectable->Enable();
}

void SelectableSystem::OnDeath(Frame& frame, EntityHandle entity, EntityHandle) {
  // The component is disabled rather than removed, so a later OnSpawn of the same entity can
  // enable it again.
  if (Selectable* selectable = frame.Entities().TryGet<Selectable>(entity)) selectable->Disable();
}

}  // namespace sim
