/*
 * Moves the idle post of a single blocker or of a whole squad. The squad move writes the squad's
 * own transform and post, then sends its members through the blocker move, so a member leaves a
 * pair by the same path as a blocker moved alone. Leaving a pair touches both sides: the blocker
 * drops its target, and the creep is set idle or has one side count lowered.
 */
#include "simulation/units/DragPosts.h"

#include <optional>

#include "simulation/core/Frame.h"
#include "simulation/units/BoardGeometry.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim::DragPosts {

namespace {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::FixedVector3;

// Relies on the enum's order: the paired states must stay contiguous between these two.
bool IsPaired(BlockState state) { return state >= BlockState::WaitingForBlockerToArrive && state <= BlockState::BlockingSecondary; }

// Gives one side of the creep back; a count already at 0 stays there.
void ReleaseSecondarySide(Block& creep, bool upperSide) {
  std::uint8_t& count = upperSide ? creep.BlockedSecondaryUpCount : creep.BlockedSecondaryDownCount;
  // The count is unsigned, so a decrement at 0 would wrap to 255.
  if (count > 0) --count;
}

}  // namespace

void MoveIdlePositionByUser(Frame& frame, EntityHandle blocker, FixedVector2 worldPosition, bool setMovingState) {
  auto& store = frame.Entities();
  Block* block = store.TryGet<Block>(blocker);
  if (block == nullptr) return;
  block->IdlePosition = worldPosition;
  if (!block->IsDisabled && IsPaired(block->State) && block->Target.IsValid() && store.Exists(block->Target)) {
    // Kept in a local because the blocker's own link is cleared before the creep is looked up.
    const EntityHandle partner = block->Target;
    block->Target = EntityHandle::None;
    if (Block* creep = store.TryGet<Block>(partner)) {
      // State still holds the old value here, which tells primary from secondary; it is
      // overwritten only at the end. In the paired states before MovingToBlock neither branch
      // runs, so the creep stays untouched.
      if (block->State == BlockState::MovingToBlock || block->State == BlockState::Blocking) {
        creep->Target = EntityHandle::None;
        creep->State = BlockState::Idle;
      } else if (block->State == BlockState::MovingToBlockSecondary || block->State == BlockState::BlockingSecondary) {
        ReleaseSecondarySide(*creep, block->BlockingSecondaryUp);
      }
    }
  }
  // Reached by disabled and unpaired blockers too.
  block->State = setMovingState ? BlockState::MovingToIdleByUser : BlockState::Idle;
}

void SetSquadIdlePosition(Frame& frame, EntityHandle squadEntity, FixedVector2 worldPosition) {
  auto& store = frame.Entities();
  Squad* squad = store.TryGet<Squad>(squadEntity);
  if (squad == nullptr) return;
  const FixedVector3 point{worldPosition.X, worldPosition.Y, FixedPoint::Zero()};
  if (VeyTransform* transform = store.TryGet<VeyTransform>(squadEntity)) transform->Position = point;
  squad->IdlePosition = worldPosition;
  const lockstep::ListPtr<EntityHandle> membersPtr = squad->Entities;
  const lockstep::ListPtr<FixedVector2> offsetsPtr = squad->EntitiesOffsets;
  std::optional<SfxInfo> taunt;
  lockstep::FrameList<EntityHandle> members;
  lockstep::FrameList<FixedVector2> offsets;
  // Both lists are resolved again on each pass instead of trusting a view across the calls below;
  // the loop ends once the member list no longer resolves.
  for (std::int32_t i = 0; frame.Heap().TryResolve(membersPtr, members) && i < members.Count(); ++i) {
    const EntityHandle member = members[i];
    if (!store.Exists(member)) continue;
    // With the rally point at (10, 4), an offset of (1, -2) puts the post at (11, 2). A member
    // beyond the end of the offsets gets a default one.
    const FixedVector2 offset =
        frame.Heap().TryResolve(offsetsPtr, offsets) && i < offsets.Count() ? offsets[i] : FixedVector2{};
    MoveIdlePositionByUser(frame, member, worldPosition + offset, true);
    // Each taunting member overwrites the one before, so one sound at most is created after the
    // loop.
    if (const Unit* unit = store.TryGet<Unit>(member); unit != nullptr && unit->HasTaunt) taunt = unit->MovementSound;
  }
  if (!taunt.has_value()) return;
  const EntityHandle sound = frame.CreateGenericSound(PathsUtils::GetPathPlayer(worldPosition), point);
  if (store.Exists(sound)) store.AddOrGet<SfxInfo>(sound).Initialize(*taunt, squadEntity, worldPosition.X, worldPosition.Y);
}

}  // namespace sim::DragPosts
