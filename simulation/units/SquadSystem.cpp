/*
 * Forwards ticks and component signals to the records: squads and sub-units are updated entity by
 * entity, and adding or removing a component allocates or frees what it owns. These classes
 * declare no fields, so state stays in the components.
 */
#include "simulation/units/SquadSystem.h"

#include "simulation/core/Frame.h"

namespace sim {

void SquadSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Squad>([&](EntityHandle entity, Squad&) { Squad::Update(frame, entity); });
}

void SquadSystem::OnRemoved(Frame& frame, EntityHandle, Squad* component) { component->Deinitialize(frame); }

void SubUnitSystem::Update(Frame& frame) {
  frame.Entities().ForEach<SubUnit>([&](EntityHandle entity, SubUnit&) { SubUnit::Update(frame, entity); });
}

void SubUnitSystem::OnAdded(Frame& frame, EntityHandle, SubUnit* component) { component->AllocateList(frame); }

void SubUnitSystem::OnRemoved(Frame& frame, EntityHandle, SubUnit* component) { component->FreeList(frame); }

}  // namespace sim
