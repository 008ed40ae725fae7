/*
 * Hands AddSystemMakers a table that pairs five system names with the factories building them: the
 * gameplay state machine, the gold and end-of-wave timers, and the two onslaughts.
 */
#include "simulation/rules/GameplaySystem.h"
#include "simulation/rules/RulesSystems.h"
#include "simulation/rules/TimerSystems.h"

namespace sim {

void AddGameplaySystems(SystemMakers& makers) {
  AddSystemMakers(makers, {
      {"GameplaySystem", &MakeSystem<GameplaySystem>},
      {"GoldTimerSystem", &MakeSystem<GoldTimerSystem>},
      {"EndWaveTimerSystem", &MakeSystem<EndWaveTimerSystem>},
      {"EndWaveOnslaughtSystem", &MakeSystem<EndWaveOnslaughtSystem>},
      {"EventOnslaughtSystem", &MakeSystem<EventOnslaughtSystem>},
  });
}

}  // namespace sim
