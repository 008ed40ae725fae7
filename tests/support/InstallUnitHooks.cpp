// Linked into the test and benchmark binaries that build system lists of their own: the hooks a
// match installs through SystemSetup (the rules' tower and match-state hooks) are installed here
// before any test runs.
#include "simulation/rules/RulesUnitHooks.h"

namespace {

const bool installed = [] {
  sim::InstallRulesUnitHooks();
  return true;
}();

}  // namespace
