#include "simulation/combat/CombatSystems.h"

#include "simulation/combat/AbilityLocks.h"
#include "simulation/combat/Projectiles.h"

namespace sim {

void AddCombatSystems(SystemMakers& makers) {
  AddSystemMakers(makers, {
      {"AbilityLockManagerSystem", &MakeSystem<AbilityLockManagerSystem>},
      {"ProjectileSystem", &MakeSystem<ProjectileSystem>},
  });
}

}  // namespace sim
