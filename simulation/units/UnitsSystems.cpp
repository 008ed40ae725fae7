/*
 * Registers the systems of this folder that the list below names, by handing a table of names and
 * maker functions to AddSystemMakers. No system is built here; an entry holds only the address of
 * a MakeSystem instantiation.
 */
#include "simulation/units/UnitsSystems.h"

#include "simulation/units/AnimatorSystem.h"
#include "simulation/units/AttachPointsSystem.h"
#include "simulation/units/DespawnSystem.h"
#include "simulation/units/FadeInSceneSystem.h"
#include "simulation/units/HealthSystem.h"
#include "simulation/units/ParentSystem.h"
#include "simulation/units/RegenerationSystem.h"
#include "simulation/units/RespawnSystem.h"
#include "simulation/units/RotationSystem.h"
#include "simulation/units/SfxSystem.h"
#include "simulation/units/SortingOrderSystem.h"
#include "simulation/units/SpawnCount.h"
#include "simulation/units/SquadSystem.h"
#include "simulation/units/TimeToLiveSystem.h"
#include "simulation/units/UnitStatsSystem.h"

namespace sim {

void AddUnitsSystems(SystemMakers& makers) {
  // A system's name appears both here and in its own constructor, as with UnitStatsSystem, so
  // renaming one means changing both. Entries are in alphabetical order. UnitSystem and
  // UnitSystemSignalOnly live in the same folder but are not part of this table, so this call does
  // not register them.
  AddSystemMakers(makers, {
      {"AnimatorSystem", &MakeSystem<AnimatorSystem>},
      {"AttachPointsSystem", &MakeSystem<AttachPointsSystem>},
      {"DespawnSystem", &MakeSystem<DespawnSystem>},
      {"FadeInSceneSystem", &MakeSystem<FadeInSceneSystem>},
      {"HealthSystem", &MakeSystem<HealthSystem>},
      {"ParentSystem", &MakeSystem<ParentSystem>},
      {"RegenerationSystem", &MakeSystem<RegenerationSystem>},
      {"RespawnSystem", &MakeSystem<RespawnSystem>},
      {"RotationSystem", &MakeSystem<RotationSystem>},
      {"SfxSystem", &MakeSystem<SfxSystem>},
      {"SortingOrderSystem", &MakeSystem<SortingOrderSystem>},
      {"SpawnCountSystem", &MakeSystem<SpawnCountSystem>},
      {"SquadSystem", &MakeSystem<SquadSystem>},
      {"SubUnitSystem", &MakeSystem<SubUnitSystem>},
      {"TimeToLiveSystem", &MakeSystem<TimeToLiveSystem>},
      {"UnitStatsSystem", &MakeSystem<UnitStatsSystem>},
  });
}

}  // namespace sim
