#pragma once

namespace sim {

// Installs targeting's part of the unit hooks (target, movement, path following, path look-up).
void InstallTargetingUnitHooks();

}  // namespace sim
