/*
 * Adds five system makers to the shared registry as name and factory pairs; MakeSystem is passed
 * by address, so no system is built here, and the list starts with WaveManagerSystem and ends with
 * DailyMissionsSystem.
 */
#include "simulation/rules/CreepShinyManagerSystem.h"
#include "simulation/rules/DailyMissionsSystem.h"
#include "simulation/rules/EmotesManagerSystem.h"
#include "simulation/rules/RulesSystems.h"
#include "simulation/rules/WaveLevelSystem.h"
#include "simulation/rules/WaveManagerSystem.h"

namespace sim {

void AddWaveSystems(SystemMakers& makers) {
  AddSystemMakers(makers, {
      {"WaveManagerSystem", &MakeSystem<WaveManagerSystem>},
      {"WaveLevelSystem", &MakeSystem<WaveLevelSystem>},
      {"EmotesManagerSystem", &MakeSystem<EmotesManagerSystem>},
      {"CreepShinyManagerSystem", &MakeSystem<CreepShinyManagerSystem>},
      {"DailyMissionsSystem", &MakeSystem<DailyMissionsSystem>},
  });
}

}  // namespace sim
