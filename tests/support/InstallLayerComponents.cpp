// Linked into the test binary of one layer (BATTLE_TEST_LAYER: 0 core and definitions, 1 units,
// 2 targeting, 3 combat, 4 rules, 5 bot): installs the component kinds of that layer and the ones
// below it, and no others, before any test runs. A kind of a layer above keeps its type id and
// refuses to be stored.
#include "simulation/core/ComponentTable.h"
#include "simulation/core/GeneratedComponents.h"
#include "simulation/units/GeneratedComponents.h"
#include "simulation/targeting/GeneratedComponents.h"
#include "simulation/combat/GeneratedComponents.h"
#include "simulation/rules/GeneratedComponents.h"
#include "simulation/bot/GeneratedComponents.h"
#ifndef BATTLE_TEST_NO_PROTOTYPES
#include "simulation/definitions/GeneratedPrototypes.h"
#endif
#if BATTLE_TEST_LAYER >= 1
#include "simulation/units/GeneratedPrototypes.h"
#endif
#if BATTLE_TEST_LAYER >= 2
#include "simulation/targeting/GeneratedPrototypes.h"
#endif
#if BATTLE_TEST_LAYER >= 3
#include "simulation/combat/GeneratedPrototypes.h"
#endif
#if BATTLE_TEST_LAYER >= 4
#include "simulation/rules/GeneratedPrototypes.h"
#endif
#if BATTLE_TEST_LAYER >= 5
#include "simulation/bot/GeneratedPrototypes.h"
#endif

namespace {

const bool installed = [] {
  sim::ComponentTable table;
  sim::RegisterCoreComponents(table);
#if BATTLE_TEST_LAYER >= 1
  sim::RegisterUnitsComponents(table);
#endif
#if BATTLE_TEST_LAYER >= 2
  sim::RegisterTargetingComponents(table);
#endif
#if BATTLE_TEST_LAYER >= 3
  sim::RegisterCombatComponents(table);
#endif
#if BATTLE_TEST_LAYER >= 4
  sim::RegisterRulesComponents(table);
#endif
#if BATTLE_TEST_LAYER >= 5
  sim::RegisterBotComponents(table);
#endif
  // Then the materialisers of those layers' component prototypes.
#ifndef BATTLE_TEST_NO_PROTOTYPES
  sim::RegisterCorePrototypes(table);
#endif
#if BATTLE_TEST_LAYER >= 1
  sim::RegisterUnitsPrototypes(table);
#endif
#if BATTLE_TEST_LAYER >= 2
  sim::RegisterTargetingPrototypes(table);
#endif
#if BATTLE_TEST_LAYER >= 3
  sim::RegisterCombatPrototypes(table);
#endif
#if BATTLE_TEST_LAYER >= 4
  sim::RegisterRulesPrototypes(table);
#endif
#if BATTLE_TEST_LAYER >= 5
  sim::RegisterBotPrototypes(table);
#endif
  sim::InstallComponents(table);
  return true;
}();

}  // namespace
