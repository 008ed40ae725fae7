/*
 * Places linked children on their parents each tick and, when a Parent component is removed, has
 * it unregister its child.
 */
#include "simulation/units/ParentSystem.h"

#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void ParentSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Parent>([&](EntityHandle entity, Parent& link) { link.Update(frame, entity); });
}

void ParentSystem::OnRemoved(Frame& frame, EntityHandle entity, Parent* component) {
  component->Deinitialize(frame, entity);
}

}  // namespace sim
