#include "simulation/units/SquadSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/core/Walks.h"

namespace sim {

void SquadSystem::Update(Frame& frame) {
  ForEachHeld<Squad>(frame.Entities(), [&](EntityHandle entity, Squad&) { Squad::Update(frame, entity); });
}

void SquadSystem::OnRemoved(Frame& frame, EntityHandle, Squad* component) { component->Deinitialize(frame); }

void SubUnitSystem::Update(Frame& frame) {
  ForEachHeld<SubUnit>(frame.Entities(), [&](EntityHandle entity, SubUnit&) { SubUnit::Update(frame, entity); });
}

void SubUnitSystem::OnAdded(Frame& frame, EntityHandle, SubUnit* component) { component->AllocateList(frame); }

void SubUnitSystem::OnRemoved(Frame& frame, EntityHandle, SubUnit* component) { component->FreeList(frame); }

}  // namespace sim
