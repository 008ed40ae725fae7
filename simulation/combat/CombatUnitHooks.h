#pragma once

namespace sim {

// Installs combat's part of the unit hooks: the ability behaviour's own operations.
void InstallCombatUnitHooks();
// The tap on a buff entity and the drag reactions' effects (DragEffects.cpp).
void InstallDragUnitHooks();

}  // namespace sim
