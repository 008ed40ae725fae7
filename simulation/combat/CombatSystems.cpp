/*
 * Pairs each combat system's name with its maker function and hands the pairs to the caller's
 * table.
 */
#include "simulation/combat/CombatSystems.h"

#include "simulation/combat/AbilityLocks.h"
#include "simulation/combat/Projectiles.h"
#include "simulation/combat/StoredProjectile.h"

namespace sim {

void AddCombatSystems(SystemMakers& makers) {
  // The names are plain strings, so renaming a class leaves its key unchanged.
  AddSystemMakers(makers, {
      {"AbilityLockManagerSystem", &MakeSystem<AbilityLockManagerSystem>},
      {"ProjectileSystem", &MakeSystem<ProjectileSystem>},
      {"StoreProjectilesSystem", &MakeSystem<StoreProjectilesSystem>},
  });
}

}  // namespace sim
