// Linked into the test and benchmark binaries that build system lists of their own: the hooks a
// match installs through SystemSetup (the rules' unit and match-state hooks, combat's modifier reads
// for the board) are installed here before any test runs.
#include "simulation/combat/ModifiersSystem.h"
#include "simulation/rules/RulesUnitHooks.h"

namespace {

const bool installed = [] {
  sim::InstallModifierTargetingHooks();
  sim::InstallRulesUnitHooks();
  return true;
}();

}  // namespace
