/*
 * Keeps one hook table in a function-local static, so it exists as soon as an installer first asks
 * for it.
 */
#include "simulation/targeting/TargetingHooks.h"

namespace sim {

TargetingHooks& InstalledTargetingHooks() {
  static TargetingHooks hooks;
  return hooks;
}

}  // namespace sim
