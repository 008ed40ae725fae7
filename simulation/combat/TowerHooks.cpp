#include "simulation/combat/TowerHooks.h"

namespace sim {

TowerHooks& InstalledTowerHooks() {
  static TowerHooks hooks;
  return hooks;
}

}  // namespace sim
