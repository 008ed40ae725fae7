#include "simulation/rules/RulesSystems.h"
#include "simulation/rules/TowerBarrackSystem.h"
#include "simulation/rules/TowerHolderSystem.h"
#include "simulation/rules/TowerHolderSystemSignalsOnly.h"

namespace sim {

SystemPtr BuiltTowerSystem(const char* name) {
  static const SystemMakers built = {
      {"TowerHolderSystem", &MakeSystem<TowerHolderSystem>},
      {"TowerHolderSystemSignalsOnly", &MakeSystem<TowerHolderSystemSignalsOnly>},
      {"TowerBarrackSystem", &MakeSystem<TowerBarrackSystem>},
  };
  return MakeByName(built, name);
}

}  // namespace sim
