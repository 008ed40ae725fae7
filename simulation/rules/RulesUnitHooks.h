#pragma once

namespace sim {

// Installs the rules' part of the hooks of the layers below: the unit hooks (a shiny creep's
// configuration, barracks, a tower's skill children), the tower type for targeting and the match
// state (a player's set-up, the gameplay state) for every layer.
void InstallRulesUnitHooks();

}  // namespace sim
