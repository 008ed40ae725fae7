#include "simulation/units/ChildrenSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void ChildrenSystem::Update(Frame& frame) {
  frame.Entities().ForEach<sim::Children>([&](EntityHandle entity, sim::Children& children) { children.Update(frame, entity); });
}

void ChildrenSystem::OnRemoved(Frame& frame, EntityHandle, sim::Children* component) { component->Deinitalize(frame); }

}  // namespace sim
