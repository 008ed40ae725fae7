/*
 * Registers the selection and tap systems under their names, with SelectableSystem listed before
 * TappableSystem.
 */
#include "simulation/rules/RulesSystems.h"
#include "simulation/rules/SelectableSystem.h"
#include "simulation/rules/TappableSystem.h"

namespace sim {

void AddSelectionSystems(SystemMakers& makers) {
  AddSystemMakers(makers, {
      {"SelectableSystem", &MakeSystem<SelectableSystem>},
      {"TappableSystem", &MakeSystem<TappableSystem>},
  });
}

}  // namespace sim
