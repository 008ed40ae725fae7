#include "simulation/rules/GameplaySystem.h"
#include "simulation/rules/RulesSystems.h"
#include "simulation/rules/TimerSystems.h"

namespace sim {

SystemPtr BuiltGameplaySystem(const char* name) {
  static const SystemMakers built = {
      {"GameplaySystem", &MakeSystem<GameplaySystem>},
      {"GoldTimerSystem", &MakeSystem<GoldTimerSystem>},
      {"EndWaveTimerSystem", &MakeSystem<EndWaveTimerSystem>},
      {"EndWaveOnslaughtSystem", &MakeSystem<EndWaveOnslaughtSystem>},
      {"EventOnslaughtSystem", &MakeSystem<EventOnslaughtSystem>},
  };
  return MakeByName(built, name);
}

}  // namespace sim
