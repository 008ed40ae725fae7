/*
 * Pairs the name of each board system with the MakeSystem instance for its type and adds the pairs
 * to the caller's table. No system is constructed here. A new system needs an entry with its name
 * and type; BlockSystem and BlockSystemSignalsOnly are separate entries with makers of their own.
 */
#include "simulation/targeting/TargetingSystems.h"

#include "simulation/targeting/FollowPathSystem.h"
#include "simulation/targeting/MeleeBlocking.h"
#include "simulation/targeting/MovementSystem.h"
#include "simulation/targeting/PathManagerSystem.h"
#include "simulation/targeting/StandingUnitGridManagerSystem.h"
#include "simulation/targeting/TargetLockSystem.h"
#include "simulation/targeting/TargetSystem.h"

namespace sim {

void AddTargetingSystems(SystemMakers& makers) {
  AddSystemMakers(makers, {
      {"BlockSystem", &MakeSystem<BlockSystem>},
      {"BlockSystemSignalsOnly", &MakeSystem<BlockSystemSignalsOnly>},
      {"FollowPathSystem", &MakeSystem<FollowPathSystem>},
      {"MovementSystem", &MakeSystem<MovementSystem>},
      {"PathManagerSystem", &MakeSystem<PathManagerSystem>},
      {"StandingUnitGridManagerSystem", &MakeSystem<StandingUnitGridManagerSystem>},
      {"TargetLockSystem", &MakeSystem<TargetLockSystem>},
      {"TargetSystem", &MakeSystem<TargetSystem>},
  });
}

}  // namespace sim
