/*
 * Answers questions about a squad by walking its member list and handing each member that still
 * exists to a callback. The walk stops when a callback returns true, so a search returns true to
 * end early and a sum returns false to go on. The single-block tests read just the block's state,
 * and the squad tests pass them into the walk as function pointers. Nothing is kept between calls.
 */
#include "simulation/bot/UnitQueries.h"

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/bot/GeneratedRecords.h"

namespace sim {

using lockstep::EntityHandle;
using lockstep::FixedPoint;

bool BlockQueries::IsFighting(const Block& block) {
  switch (block.State) {
    case BlockState::WaitingForBlockerToArrive:
    case BlockState::Blocked:
    case BlockState::MovingToBlock:
    case BlockState::Blocking:
    case BlockState::MovingToBlockSecondary:
    case BlockState::BlockingSecondary:
      return true;
    default:
      return false;
  }
}

// Counts a unit whose blocker is still on its way, which IsInMeleeRange leaves out: such a unit is
// blocked and fighting, but not yet in melee.
bool BlockQueries::IsBlocked(const Block& block) {
  return block.State == BlockState::WaitingForBlockerToArrive || block.State == BlockState::Blocked;
}

bool BlockQueries::IsInMeleeRange(const Block& block) {
  return block.State == BlockState::Blocked || block.State == BlockState::Blocking ||
         block.State == BlockState::BlockingSecondary;
}

bool BlockQueries::IsMovingToIdleByUser(const Block& block) { return block.State == BlockState::MovingToIdleByUser; }

namespace {

// Calls f(member) for each existing member in squad order until f returns true.
template <typename F>
bool AnyMember(Frame& frame, const Squad& squad, F&& f) {
  lockstep::FrameList<EntityHandle> members;
  // A list that does not resolve is treated like an empty squad, so the callers fall through to
  // their empty answers.
  if (!frame.Heap().TryResolve(squad.Entities, members)) return false;
  for (std::int32_t i = 0; i < members.Count(); ++i) {
    const EntityHandle member = members.Get(i);
    if (frame.Entities().Exists(member) && f(member)) return true;
  }
  return false;
}

template <typename F>
bool AnyLivingMember(Frame& frame, const Squad& squad, F&& f) {
  // The life check comes first, so f is not called for a dead member.
  return AnyMember(frame, squad,
                   [&](EntityHandle member) { return EntityExtensions::IsAlive(member, frame) && f(member); });
}

bool BlockIs(Frame& frame, EntityHandle member, bool (*query)(const Block&)) {
  const Block* block = frame.Entities().TryGet<Block>(member);
  return block != nullptr && query(*block);
}

}  // namespace

EntityHandle SquadQueries::GetFirstEntityInSquad(Frame& frame, const Squad& squad) {
  EntityHandle first{};
  AnyMember(frame, squad, [&](EntityHandle member) {
    first = member;
    return true;
  });
  return first;
}

EntityHandle SquadQueries::GetFirstAliveEntity(Frame& frame, const Squad& squad) {
  EntityHandle first{};
  AnyLivingMember(frame, squad, [&](EntityHandle member) {
    first = member;
    return true;
  });
  return first;
}

FixedPoint SquadQueries::GetHealthPercentage(Frame& frame, const Squad& squad) {
  FixedPoint current = FixedPoint::Zero();
  FixedPoint maximum = FixedPoint::Zero();
  AnyLivingMember(frame, squad, [&](EntityHandle member) {
    if (const Health* health = frame.Entities().TryGet<Health>(member)) {
      current = current + health->CurrentHealth;
      maximum = maximum + health->MaxHealth;
    }
    // False keeps the walk going, so the sums cover the whole squad. Members at 30 of 100 and 50
    // of 100 give 80 / 200 = 0.4; a dead third member adds to neither sum.
    return false;
  });
  // Maximum stays zero when no living member has Health, and the test keeps that case away from
  // the division.
  return maximum > FixedPoint::Zero() ? current / maximum : FixedPoint::Zero();
}

bool SquadQueries::IsFighting(Frame& frame, const Squad& squad) {
  return AnyLivingMember(frame, squad,
                         [&](EntityHandle member) { return BlockIs(frame, member, &BlockQueries::IsFighting); });
}

bool SquadQueries::IsAttackingRanged(Frame& frame, const Squad& squad) {
  // One living member in melee settles the answer for the whole squad, so this pass must finish
  // before the next one looks for a running behaviour.
  if (AnyLivingMember(frame, squad,
                      [&](EntityHandle member) { return BlockIs(frame, member, &BlockQueries::IsInMeleeRange); })) {
    return false;
  }
  return AnyLivingMember(frame, squad, [&](EntityHandle member) {
    const Unit* unit = frame.Entities().TryGet<Unit>(member);
    return unit != nullptr && unit->IsRunningBehavior();
  });
}

bool SquadQueries::IsMovingToIdleByUser(Frame& frame, const Squad& squad) {
  return AnyLivingMember(
      frame, squad, [&](EntityHandle member) { return BlockIs(frame, member, &BlockQueries::IsMovingToIdleByUser); });
}

}  // namespace sim
