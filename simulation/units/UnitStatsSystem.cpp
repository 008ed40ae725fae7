/*
 * Passes the add and remove signals of UnitStats on to the component, so its modifier lists don't
 * outlive it.
 */
#include "simulation/units/UnitStatsSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void UnitStatsSystem::OnAdded(Frame& frame, EntityHandle, UnitStats* component) { component->Initialize(frame); }

void UnitStatsSystem::OnRemoved(Frame& frame, EntityHandle, UnitStats* component) { component->Deinitialize(frame); }

}  // namespace sim
