/*
 * Pairs the name of each lifecycle system with the MakeSystem function that builds it, and adds
 * the pairs to the caller's table of makers.
 */
#include "simulation/lifecycle/LifecycleSystems.h"

#include "simulation/lifecycle/ChildrenSystem.h"
#include "simulation/lifecycle/ConfigurationSystem.h"
#include "simulation/lifecycle/SpawnDelaySystem.h"
#include "simulation/lifecycle/SpawnInScene.h"
#include "simulation/lifecycle/SpawnSystem.h"
#include "simulation/lifecycle/UnitSystem.h"
#include "simulation/lifecycle/UnitSystemSignalsOnly.h"

namespace sim {

// A new system of this group needs its header included above and one more pair in this list;
// without the pair this function does not register it.
void AddLifecycleSystems(SystemMakers& makers) {
  AddSystemMakers(makers, {
      {"ChildrenSystem", &MakeSystem<ChildrenSystem>},
      {"ConfigurationSystem", &MakeSystem<ConfigurationSystem>},
      {"SpawnDelaySystem", &MakeSystem<SpawnDelaySystem>},
      {"SpawnInSceneSystem", &MakeSystem<SpawnInSceneSystem>},
      {"SpawnSystem", &MakeSystem<SpawnSystem>},
      {"UnitSystem", &MakeSystem<UnitSystem>},
      {"UnitSystemSignalsOnly", &MakeSystem<UnitSystemSignalsOnly>},
  });
}

}  // namespace sim
