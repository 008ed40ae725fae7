#include "simulation/rules/PerksSystem.h"
#include "simulation/rules/RulesSystems.h"
#include "simulation/rules/StageRandomizersSystem.h"
#include "simulation/rules/WaveModifierSystem.h"

namespace sim {

SystemPtr BuiltModifierSystem(const char* name) {
  static const SystemMakers built = {
      {"PerksSystem", &MakeSystem<PerksSystem>},
      {"StageRandomizersSystem", &MakeSystem<StageRandomizersSystem>},
      {"WaveModifierSystem", &MakeSystem<WaveModifierSystem>},
  };
  return MakeByName(built, name);
}

}  // namespace sim
