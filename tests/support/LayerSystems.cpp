/*
 * Collects the makers of each layer up to BATTLE_TEST_LAYER, then calls every maker once, so each
 * call hands the caller a new set of systems. At layer 0 nothing is registered and the list is
 * empty.
 */
#include "tests/support/LayerSystems.h"

#if BATTLE_TEST_LAYER >= 1
#include "simulation/units/UnitsSystems.h"
#endif
#if BATTLE_TEST_LAYER >= 2
#include "simulation/targeting/TargetingSystems.h"
#endif
#if BATTLE_TEST_LAYER >= 3
#include "simulation/combat/CombatSystems.h"
#include "simulation/combat/ModifiersSystem.h"
#endif
#if BATTLE_TEST_LAYER >= 4
#include "simulation/lifecycle/LifecycleSystems.h"
#endif

namespace sim::testing {

std::vector<SystemPtr> LayerSystems() {
  SystemMakers makers;
#if BATTLE_TEST_LAYER >= 1
  AddUnitsSystems(makers);
#endif
#if BATTLE_TEST_LAYER >= 2
  AddTargetingSystems(makers);
#endif
#if BATTLE_TEST_LAYER >= 3
  AddBuffSystems(makers);
  AddCombatSystems(makers);
#endif
#if BATTLE_TEST_LAYER >= 4
  AddLifecycleSystems(makers);
#endif
  std::vector<SystemPtr> systems;
  for (const auto& [name, make] : makers) systems.push_back(make());
  return systems;
}

}  // namespace sim::testing
