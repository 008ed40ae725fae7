// Linked into the test binary of one layer (BATTLE_TEST_LAYER: 0 core and definitions, 1 units,
// 2 targeting, 3 combat, 4 lifecycle, 5 rules, 6 bot): installs the component kinds of that layer
// and the ones below it, and no others, before any test runs. A kind of a layer above keeps its type
// id and refuses to be stored.
//
// Below the rules one kind of theirs stands in for the match state: the `Gameplay` singleton,
// whose record is plain data and whose fields the layers below read. A test of units,
// targeting, combat or the life cycle sets the state the code under test asks for, as the rules'
// state machine would; nothing of the rules' code is linked.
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
#if BATTLE_TEST_LAYER >= 1 && BATTLE_TEST_LAYER <= 4
#include "simulation/rules/GeneratedRecords.h"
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
#if BATTLE_TEST_LAYER >= 5
#include "simulation/rules/GeneratedPrototypes.h"
#endif
#if BATTLE_TEST_LAYER >= 6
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
#if BATTLE_TEST_LAYER >= 5
  sim::RegisterRulesComponents(table);
#endif
#if BATTLE_TEST_LAYER >= 6
  sim::RegisterBotComponents(table);
#endif
#if BATTLE_TEST_LAYER >= 1 && BATTLE_TEST_LAYER <= 4
  table.Add<sim::Gameplay>();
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
#if BATTLE_TEST_LAYER >= 5
  sim::RegisterRulesPrototypes(table);
#endif
#if BATTLE_TEST_LAYER >= 6
  sim::RegisterBotPrototypes(table);
#endif
  sim::InstallComponents(table);
  return true;
}();

}  // namespace
