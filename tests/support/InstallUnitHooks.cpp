// Linked into the test and benchmark binaries of the layers above units: their fixtures build
// system lists of their own, so the unit hooks a match installs through SystemSetup are installed
// here before any test runs.
#include "simulation/combat/CombatUnitHooks.h"
#include "simulation/combat/ModifiersSystem.h"
#include "simulation/rules/RulesUnitHooks.h"
#include "simulation/targeting/TargetingUnitHooks.h"

namespace {

const bool installed = [] {
  sim::InstallTargetingUnitHooks();
  sim::InstallCombatUnitHooks();
  sim::InstallModifierUnitHooks();
  sim::InstallRulesUnitHooks();
  return true;
}();

}  // namespace
