#pragma once

namespace sim {

// Installs the rules' part of the unit hooks (a shiny creep's configuration).
void InstallRulesUnitHooks();

}  // namespace sim
