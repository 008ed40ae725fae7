/*
 * Fills a component table and installs it from a static's initialiser, so only the first call does
 * the work.
 */
#include "simulation/match/MatchComponents.h"

#include "simulation/core/ComponentTable.h"
#include "simulation/match/GeneratedComponents.h"

namespace sim {

void InstallMatchComponents() {
  static const bool installed = [] {
    ComponentTable table;
    RegisterMatchComponents(table);
    InstallComponents(table);
    return true;
  }();
  static_cast<void>(installed);
}

}  // namespace sim
