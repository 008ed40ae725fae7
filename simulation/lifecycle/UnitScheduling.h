#pragma once

#include <cstdint>

#include "simulation/core/GeneratedRecords.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim::scheduling {

// The unit's behaviour scheduling over a list reached through Ops, so the rules do not depend on how
// the behaviours themselves run. Ops provides, by list index: Count(), Id(i), GetPriority(i),
// IsPassive(i), ShouldIgnoreStun(i), CanBeCanceled(i), CanCastWhileInactive(i), Update(i), Run(i)
// -> bool, StopRunning(i); and IsStunned(), CanRunBehaviors(), IndexOfId(id) (-1 when absent), and
// Kept(): false once a behaviour's own code has destroyed the unit or taken its Unit away. The unit
// passed in may then be another unit's component, so nothing more is read or written through it.

template <typename Ops>
[[nodiscard]] std::int32_t RunningIndex(const Unit& unit, Ops& ops) {
  return unit.RunningBehaviourId == 0 ? -1 : ops.IndexOfId(unit.RunningBehaviourId);
}

// Updates behaviours in list order up to the first one a stun stops, then re-runs the running one.
template <typename Ops>
[[gnu::always_inline]] inline void UpdateActiveState(Unit& unit, Ops& ops) {
  for (std::int32_t i = 0; i < ops.Count(); ++i) {
    if (ops.IsStunned() && !ops.ShouldIgnoreStun(i)) return;
    ops.Update(i);
    if (!ops.Kept()) return;
    if (ops.IsPassive(i)) {
      static_cast<void>(ops.Run(i));
      if (!ops.Kept()) return;
    }
  }
  unit.State = UnitState::Idle;
  if (unit.RunningBehaviourId == 0) return;
  const std::int32_t running = RunningIndex(unit, ops);
  if (running < 0) return;  // a stale id counts as nothing running
  const bool cancelable = ops.CanBeCanceled(running);
  const bool ran = ops.Run(running);
  if (!ops.Kept()) return;
  if (ran) {
    unit.State = UnitState::RunningAbility;
    unit.IsRunningBehaviourCancelable = cancelable;
  } else {
    unit.State = UnitState::Idle;
    ops.StopRunning(running);
    if (!ops.Kept()) return;
    unit.RunningBehaviourId = 0;
  }
}

// Starts the candidate when it is more important than the running behaviour and its Run succeeds.
template <typename Ops>
[[gnu::always_inline]] inline void TryRunBehaviour(Unit& unit, Ops& ops, std::int32_t candidate, bool checkPreconditions) {
  if (checkPreconditions && !ops.CanRunBehaviors()) return;
  const std::int32_t running = RunningIndex(unit, ops);
  if (running >= 0 && ops.GetPriority(candidate) >= ops.GetPriority(running)) return;
  if (!ops.Run(candidate) || !ops.Kept()) return;
  unit.State = UnitState::RunningAbility;
  if (running >= 0) {
    ops.StopRunning(running);
    if (!ops.Kept()) return;
    unit.RunningBehaviourId = 0;
  }
  unit.RunningBehaviourId = ops.Id(candidate);
}

// The start pass: offers every eligible behaviour before the running one to TryRunBehaviour.
template <typename Ops>
void LateUpdate(Unit& unit, Ops& ops) {
  const std::int32_t running = RunningIndex(unit, ops);
  if (!ops.CanRunBehaviors() || (running >= 0 && !unit.IsRunningBehaviourCancelable)) return;
  const bool active = unit.State == UnitState::Idle || unit.State == UnitState::RunningAbility;
  for (std::int32_t i = 0; i < ops.Count(); ++i) {
    if (ops.IsPassive(i)) continue;
    const bool eligible = active || ((ops.CanCastWhileInactive(i) || unit.IsRunningBehaviourCancelable) &&
                                     unit.State != UnitState::Spawning);
    if (!eligible) continue;
    if (i == running) break;
    TryRunBehaviour(unit, ops, i, false);
    if (!ops.Kept()) return;
  }
}

}  // namespace sim::scheduling
