/*
 * Pairs the names of the perk, stage-randomizer, unit-count and wave-modifier systems with the
 * factories that build them, and passes the table to AddSystemMakers in one call.
 */
#include "simulation/rules/PerksSystem.h"
#include "simulation/rules/RulesSystems.h"
#include "simulation/rules/StageRandomizersSystem.h"
#include "simulation/rules/UnitCountManager.h"
#include "simulation/rules/WaveModifierSystem.h"

namespace sim {

void AddModifierSystems(SystemMakers& makers) {
  AddSystemMakers(makers, {
      {"PerksSystem", &MakeSystem<PerksSystem>},
      {"StageRandomizersSystem", &MakeSystem<StageRandomizersSystem>},
      {"UnitCountManagerSystem", &MakeSystem<UnitCountManagerSystem>},
      {"WaveModifierSystem", &MakeSystem<WaveModifierSystem>},
  });
}

}  // namespace sim
