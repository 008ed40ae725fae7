#include "simulation/combat/CombatUnitHooks.h"

#include "simulation/combat/Abilities.h"
#include "simulation/combat/SpawnBehaviours.h"
#include "simulation/units/UnitHooks.h"

namespace sim {

void InstallCombatUnitHooks() {
  UnitHooks::AbilityOps& ops = InstalledUnitHooks().Ability;
  ops.Initialize = &Abilities::Initialize;
  ops.Configure = &Abilities::Configure;
  ops.Update = &Abilities::Update;
  ops.Run = &Abilities::Run;
  ops.StopRunning = &Abilities::StopRunning;
  ops.PlayEndAnimation = &Abilities::PlayEndAnimation;
  UnitHooks::SpawnerOps& spawner = InstalledUnitHooks().Spawner;
  spawner.Initialize = &SpawnBehaviours::Initialize;
  spawner.Configure = &SpawnBehaviours::Configure;
  spawner.Deinitialize = &SpawnBehaviours::Deinitialize;
  spawner.OnDeath = &SpawnBehaviours::OnDeath;
  spawner.Run = &SpawnBehaviours::Run;
  spawner.TryRunNow = &SpawnBehaviours::TryRunNow;
  InstallDragUnitHooks();
}

}  // namespace sim
