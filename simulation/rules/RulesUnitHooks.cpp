/*
 * Gives the units layer its answers about shiny creeps, waves, creep levels, barracks, tower
 * skills and tutorial units through function pointers. The file-local functions read rules records
 * such as WaveManager and TowerBarrack, and InstallRulesUnitHooks stores their addresses in the
 * table that InstalledUnitHooks returns. Installation has to come before the units layer relies on
 * these slots. No state is kept here; each function works on the frame it is handed.
 */
#include "simulation/rules/RulesUnitHooks.h"

#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/rules/FrameRulesOperations.h"
#include "simulation/rules/GeneratedAssets.h"
#include "simulation/rules/GeneratedRecords.h"
#include "simulation/units/UnitHooks.h"

namespace sim {

namespace {

void ConfigureCreepShiny(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration,
                         std::int32_t level) {
  // A creep without the component is left alone, so configuring never turns an ordinary creep
  // shiny.
  if (frame.Entities().Has<CreepShiny>(entity)) CreepShiny::Configure(frame, entity, configuration, level);
}

// Carries over that the creep is shiny, not the source's values: the target gets its own
// component, which Initialize then sets up.
void CopyCreepShiny(Frame& frame, lockstep::EntityHandle from, lockstep::EntityHandle to) {
  if (!frame.Entities().Has<CreepShiny>(from)) return;
  frame.Entities().AddOrGet<CreepShiny>(to);
  CreepShiny::Initialize(frame, to);
}

bool WaveLetsCreepsSpawn(Frame& frame) {
  const WaveManager* manager = rules::WaveManagerOf(frame);
  // Without a wave manager nothing holds creeps back, so the answer is true.
  return manager == nullptr || manager->CanSpawnNewCreeps();
}

void ApplyCreepLevelMultipliers(Frame& frame, lockstep::EntityHandle creep) {
  // Without a WaveLevelManager the creep keeps its values unscaled.
  if (const WaveLevelManager* arena = WaveLevelManager::Instance(frame)) arena->ApplyMultipliersToCreep(frame, creep);
}

void AddTutorialUnitSettings(Frame& frame, lockstep::EntityHandle entity, bool nonBlockableByEnemy) {
  // AddOrGet makes a repeated call overwrite the flag on the existing component.
  frame.Entities().AddOrGet<TutorialUnitSettings>(entity).NonBlockableByEnemy = nonBlockableByEnemy;
}

lockstep::ListPtr<lockstep::EntityHandle> BarrackSoldiers(Frame& frame, lockstep::EntityHandle barrack) {
  // Get is used without a check, so the entity must carry a TowerBarrack.
  return frame.Entities().Get<TowerBarrack>(barrack).Soldiers;
}

bool SpawnsAtIdlePosition(Frame& frame, lockstep::EntityHandle barrack) {
  return frame.Entities().Get<TowerBarrack>(barrack).ShouldSpawnAtIdlePosition;
}

const std::vector<ChildrenSettings>* TowerSkillChildren(Frame& frame, lockstep::EntityHandle tower, std::int32_t skillIndex) {
  const TowerSettings* settings = frame.Assets().Get<TowerSettings>(frame.Entities().Get<Tower>(tower).TowerSettings);
  // With three unlockable skills, indices 0 to 2 give a list, while -1 and 3 give null, as do
  // missing settings.
  if (settings == nullptr || skillIndex < 0 || static_cast<std::size_t>(skillIndex) >= settings->UnlockableSkillSettings.size()) {
    return nullptr;
  }
  // Points into the settings asset itself, so the caller does not own the list.
  return &settings->UnlockableSkillSettings[static_cast<std::size_t>(skillIndex)].Children;
}

}  // namespace

// Calling this again stores the same pointers.
void InstallRulesUnitHooks() {
  InstalledUnitHooks().ConfigureCreepShiny = &ConfigureCreepShiny;
  InstalledUnitHooks().CanSpawnNewCreeps = &WaveLetsCreepsSpawn;
  InstalledUnitHooks().ApplyCreepLevelMultipliers = &ApplyCreepLevelMultipliers;
  InstalledUnitHooks().CopyCreepShiny = &CopyCreepShiny;
  InstalledUnitHooks().BarrackSoldiers = &BarrackSoldiers;
  InstalledUnitHooks().SpawnsAtIdlePosition = &SpawnsAtIdlePosition;
  InstalledUnitHooks().TowerSkillChildren = &TowerSkillChildren;
  InstalledUnitHooks().AddTutorialUnitSettings = &AddTutorialUnitSettings;
}

}  // namespace sim
