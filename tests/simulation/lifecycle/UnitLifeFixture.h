#pragma once

// The combat fixture's frame with the life cycle's systems, and a unit's behaviour passes.

#include "simulation/lifecycle/UnitLife.h"
#include "tests/simulation/combat/CombatFixture.h"

namespace sim::testing {

class UnitLifeCombatTest : public CombatTest {
 protected:
  using CombatTest::CombatTest;

  // One pass of the unit's two behaviour passes, as UnitSystem runs them.
  void Tick(lockstep::EntityHandle unit) {
    lifecycle::Update(frame_, frame_.Entities().Get<Unit>(unit), unit);
    lifecycle::LateUpdate(frame_, frame_.Entities().Get<Unit>(unit), unit);
  }
};

}  // namespace sim::testing
