#pragma once

namespace sim {

// Installs the rules' part of the hooks of the layers below: the tower type for targeting, the match
// state (a player's set-up, the gameplay state) for every layer, and the tower hooks of a polymorph.
void InstallRulesUnitHooks();

}  // namespace sim
