/*
 * Adds the makers of the two tower holder systems and the tower barrack system, under their names,
 * to the list passed in.
 */
#include "simulation/rules/RulesSystems.h"
#include "simulation/rules/TowerBarrackSystem.h"
#include "simulation/rules/TowerHolderSystem.h"
#include "simulation/rules/TowerHolderSystemSignalsOnly.h"

namespace sim {

void AddTowerSystems(SystemMakers& makers) {
  AddSystemMakers(makers, {
      {"TowerHolderSystem", &MakeSystem<TowerHolderSystem>},
      {"TowerHolderSystemSignalsOnly", &MakeSystem<TowerHolderSystemSignalsOnly>},
      {"TowerBarrackSystem", &MakeSystem<TowerBarrackSystem>},
  });
}

}  // namespace sim
