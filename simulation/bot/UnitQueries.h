#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"

namespace sim {

class Frame;
struct Block;
struct Squad;

// Read-only questions the bot asks of a melee blocker and of a squad's members. Stale member
// handles and members without the component asked about are skipped.
namespace BlockQueries {
// Any blocking, blocked or moving-to-block state.
[[nodiscard]] bool IsFighting(const Block& block);
// Waiting for its blocker to arrive, or blocked.
[[nodiscard]] bool IsBlocked(const Block& block);
// Blocked, blocking or blocking a second creep.
[[nodiscard]] bool IsInMeleeRange(const Block& block);
[[nodiscard]] bool IsMovingToIdleByUser(const Block& block);
}  // namespace BlockQueries

namespace SquadQueries {
// The first member that exists; none for an empty squad.
[[nodiscard]] lockstep::EntityHandle GetFirstEntityInSquad(Frame& frame, const Squad& squad);
// The first member that is alive; none when no member is.
[[nodiscard]] lockstep::EntityHandle GetFirstAliveEntity(Frame& frame, const Squad& squad);
// Total current over total maximum health of the living members; 0 for none.
[[nodiscard]] lockstep::FixedPoint GetHealthPercentage(Frame& frame, const Squad& squad);
// A living member's block is fighting.
[[nodiscard]] bool IsFighting(Frame& frame, const Squad& squad);
// A living member runs a behaviour and none is fighting in melee.
[[nodiscard]] bool IsAttackingRanged(Frame& frame, const Squad& squad);
// A living member moves to an idle position the player set.
[[nodiscard]] bool IsMovingToIdleByUser(Frame& frame, const Squad& squad);
}  // namespace SquadQueries

}  // namespace sim
