#include "simulation/rules/RulesUnitHooks.h"

#include "simulation/core/Frame.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/units/UnitHooks.h"

namespace sim {

namespace {

void ConfigureCreepShiny(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration,
                         std::int32_t level) {
  if (frame.Entities().Has<CreepShiny>(entity)) CreepShiny::Configure(frame, entity, configuration, level);
}

void CopyCreepShiny(Frame& frame, lockstep::EntityHandle from, lockstep::EntityHandle to) {
  if (!frame.Entities().Has<CreepShiny>(from)) return;
  frame.Entities().AddOrGet<CreepShiny>(to);
  CreepShiny::Initialize(frame, to);
}

bool CanSpawnNewCreeps(Frame& frame) {
  const WaveManager* manager = frame.WaveManager();
  return manager == nullptr || manager->CanSpawnNewCreeps();
}

void ApplyCreepLevelMultipliers(Frame& frame, lockstep::EntityHandle creep) {
  if (const WaveLevelManager* arena = WaveLevelManager::Instance(frame)) arena->ApplyMultipliersToCreep(frame, creep);
}

}  // namespace

void InstallRulesUnitHooks() {
  InstalledUnitHooks().ConfigureCreepShiny = &ConfigureCreepShiny;
  InstalledUnitHooks().CanSpawnNewCreeps = &CanSpawnNewCreeps;
  InstalledUnitHooks().ApplyCreepLevelMultipliers = &ApplyCreepLevelMultipliers;
  InstalledUnitHooks().CopyCreepShiny = &CopyCreepShiny;
}

}  // namespace sim
