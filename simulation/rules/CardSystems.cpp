/*
 * Adds the makers of the card manager and tutorial systems, under their names, to the list passed
 * in.
 */
#include "simulation/rules/CardManagerSystem.h"
#include "simulation/rules/RulesSystems.h"
#include "simulation/rules/TutorialSystem.h"

namespace sim {

void AddCardSystems(SystemMakers& makers) {
  AddSystemMakers(makers, {
      {"CardManagerSystem", &MakeSystem<CardManagerSystem>},
      {"TutorialSystem", &MakeSystem<TutorialSystem>},
  });
}

}  // namespace sim
