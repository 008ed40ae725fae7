#include "simulation/units/UnitHooks.h"

namespace sim {

UnitHooks& InstalledUnitHooks() {
  static UnitHooks hooks;
  return hooks;
}

}  // namespace sim
