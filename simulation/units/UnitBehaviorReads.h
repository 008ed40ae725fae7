#pragma once

#include "simulation/units/GeneratedRecords.h"

namespace sim {

// UnitBehavior::IsPassive, inline for the scheduling passes of every tick: an ability or a
// following ray without an animation.
[[nodiscard]] inline bool IsPassiveBehaviour(const UnitBehavior& behavior) {
  if (const auto* ability = behavior.TryAbility()) return ability->Animation == AnimationType::None;
  if (const auto* ray = behavior.TryRayFollow()) return ray->Animation == AnimationType::None;
  return false;
}

}  // namespace sim
