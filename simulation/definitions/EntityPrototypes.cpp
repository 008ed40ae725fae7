/*
 * Turns authored component prototypes into live components on a frame's entities. CreateEntity and
 * LoadMap make the entities and fill in a context, ApplyComponentPrototypes walks one entity's
 * list, and AddToEntity finds the materialiser by type id in the installed component table. The
 * context is passed by value for each entity, so what one entity's pass writes to it does not
 * reach the next.
 */
#include "simulation/definitions/EntityPrototypes.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "simulation/core/ComponentTable.h"
#include "simulation/core/Frame.h"

namespace sim {

bool ComponentPrototypeBase::AddToEntity(Frame& frame, lockstep::EntityHandle entity, MaterializationContext& context) const {
  if (ComponentTypeId() < 0) {
    throw std::logic_error(std::string(ComponentName()) + " is a framework component kind, which the match frame does not hold");
  }
  const ComponentRegistration* entry = InstalledComponents().Find(ComponentTypeId());
  // A kind can be registered without a materialiser, so the pointer is checked as well as the
  // entry.
  if (entry == nullptr || entry->Materialize == nullptr) {
    throw std::logic_error(std::string("no materialiser for ") + ComponentName() +
                           " prototypes: the component's layer is not installed");
  }
  return entry->Materialize(*this, frame, entity, context);
}

void SortByComponentTypeId(ComponentPrototypes& prototypes) {
  // Two prototypes of one kind keep their authored order, so the later one's data is what remains
  // after both are applied.
  std::stable_sort(prototypes.begin(), prototypes.end(),
                   [](const auto& a, const auto& b) { return a->ComponentTypeId() < b->ComponentTypeId(); });
}

void ApplyComponentPrototypes(Frame& frame, lockstep::EntityHandle entity,
                              std::span<const std::unique_ptr<ComponentPrototypeBase>> prototypes,
                              MaterializationContext context) {
  context.Entity = entity;
  for (const auto& prototype : prototypes) {
    // Set before the call, so that anything logged during materialisation names the component at
    // hand.
    context.ComponentTypeId = prototype->ComponentTypeId();
    if (!prototype->AddToEntity(frame, entity, context)) {
      PrototypeChecks::ReportComponentOverwritten(entity, prototype->ComponentName(), context);
    }
  }
}

lockstep::EntityHandle CreateEntity(Frame& frame, const EntityPrototypeAsset& prototype) {
  const lockstep::EntityHandle entity = frame.Entities().Create();
  // HasMapEntities stays false, which makes ResolveMapEntity answer slot 1 with the new entity and
  // log slot 2 or above.
  MaterializationContext context;
  context.EntityPrototype = prototype.Id;
  ApplyComponentPrototypes(frame, entity, prototype.Components, context);
  return entity;
}

std::vector<lockstep::EntityHandle> LoadMap(Frame& frame, const MapAsset& map) {
  std::vector<lockstep::EntityHandle> handles;
  handles.reserve(map.Entities.size());
  for (std::size_t i = 0; i < map.Entities.size(); ++i) handles.push_back(frame.Entities().Create());
  MaterializationContext context;
  context.EntityPrototype = map.Id;
  // Points into handles, which does not grow after this, so the pointer holds through the loop
  // below.
  context.MapEntities = handles.data();
  context.MapEntityCount = static_cast<std::int32_t>(handles.size());
  context.HasMapEntities = true;
  for (std::size_t i = 0; i < map.Entities.size(); ++i) {
    ApplyComponentPrototypes(frame, handles[i], map.Entities[i], context);
  }
  return handles;
}

}  // namespace sim
