/*
 * Answers unit questions through the installed hooks, but only after checking that the component
 * concerned is present. Frames or entities without it get a default answer and need no installed
 * hook.
 */
#include "simulation/units/UnitHooks.h"

#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/core/Hooks.h"

namespace sim {

UnitHooks& InstalledUnitHooks() {
  // Built on the first call and shared by all later ones.
  static UnitHooks hooks;
  return hooks;
}

bool CanSpawnNewCreeps(Frame& frame) {
  if (frame.Entities().ComponentCount(ComponentIds::WaveManager) == 0) return true;
  return RequireHook(InstalledUnitHooks().CanSpawnNewCreeps, "UnitHooks::CanSpawnNewCreeps")(frame);
}

lockstep::ListPtr<lockstep::EntityHandle> BarrackSoldiersOf(Frame& frame, lockstep::EntityHandle entity) {
  if (!frame.Entities().HasComponent(ComponentIds::TowerBarrack, entity)) return {};
  return RequireHook(InstalledUnitHooks().BarrackSoldiers, "UnitHooks::BarrackSoldiers")(frame, entity);
}

}  // namespace sim
