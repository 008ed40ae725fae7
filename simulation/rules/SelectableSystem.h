#pragma once

#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"

namespace sim {

struct DragDraggableCommand;

// Selection and dragging. Each tick it keeps every selectable's touch area facing with its
// animator and turns the players' drag commands into DragSelectable; it answers DragSelectable
// (raised for a player's command, and by the bot and the tutorial for their own units) by moving
// the unit, its squad or its post.
//
// A drag command is peer input: it is passed on only when its entity exists and belongs to the
// sender and its tile lies on the board; a refused one changes nothing and logs one line.
class SelectableSystem : public ListedSystem,
                         public ISignalDragSelectable,
                         public ISignalOnSpawn,
                         public ISignalOnDeath {
 public:
  SelectableSystem() : ListedSystem("SelectableSystem", lockstep::SystemKind::PerTick) {}

  void Update(Frame& frame) override;
  // The drag's entry point. A squad entity is dragged as its first member is.
  void DragSelectable(Frame& frame, EntityHandle entity, lockstep::FixedVector2 worldPosition, std::uint16_t tile) override;
  void OnSpawn(Frame& frame, EntityHandle entity) override;
  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;

  // The command's checks; true when DragSelectable was raised.
  static bool ProcessCommand(Frame& frame, lockstep::PlayerIndex sender, const DragDraggableCommand& command);
  // True without a MovementRange (or with Range <= 0), else whether the position lies within it;
  // a position outside logs "Trying to move barrack soldier (or unit) outside its range".
  static bool IsPositionInRange(Frame& frame, EntityHandle entity, lockstep::FixedVector2 worldPosition);
  // The tile is an index of the board's grid.
  [[nodiscard]] static bool IsTileOnBoard(Frame& frame, std::int64_t tile);
};

}  // namespace sim
