#pragma once

namespace sim {

// Installs combat's part of the unit hooks: the ability behaviour's own operations.
void InstallCombatUnitHooks();

}  // namespace sim
