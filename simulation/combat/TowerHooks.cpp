/*
 * Holds one table of tower callbacks for the whole process: installers fill it through the
 * writable accessor, while users take a read-only view once all four callbacks are checked.
 */
#include "simulation/combat/TowerHooks.h"

#include "simulation/core/Hooks.h"

namespace sim {

TowerHooks& InstalledTowerHooks() {
  static TowerHooks hooks;
  return hooks;
}

const TowerHooks& RequireTowerHooks() {
  const TowerHooks& hooks = InstalledTowerHooks();
  static_cast<void>(RequireHook(hooks.IsTower, "TowerHooks::IsTower"));
  static_cast<void>(RequireHook(hooks.HolderOf, "TowerHooks::HolderOf"));
  static_cast<void>(RequireHook(hooks.CreateTower, "TowerHooks::CreateTower"));
  static_cast<void>(RequireHook(hooks.StunSoldiers, "TowerHooks::StunSoldiers"));
  return hooks;
}

}  // namespace sim
