#pragma once

namespace sim {

// Installs the rules' part of the unit hooks (a shiny creep's configuration, the wave) and the
// tower hooks of a polymorph.
void InstallRulesUnitHooks();

}  // namespace sim
