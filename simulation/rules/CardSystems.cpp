#include "simulation/rules/CardManagerSystem.h"
#include "simulation/rules/RulesSystems.h"
#include "simulation/rules/TutorialSystem.h"

namespace sim {

SystemPtr BuiltCardSystem(const char* name) {
  static const SystemMakers built = {
      {"CardManagerSystem", &MakeSystem<CardManagerSystem>},
      {"TutorialSystem", &MakeSystem<TutorialSystem>},
  };
  return MakeByName(built, name);
}

}  // namespace sim
