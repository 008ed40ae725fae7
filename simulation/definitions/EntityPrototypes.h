#pragma once

#include <memory>
#include <span>
#include <vector>

#include "platform/lockstep/AssetDatabase.h"
#include "platform/lockstep/EntityHandle.h"
#include "simulation/definitions/ComponentPrototype.h"
#include "simulation/definitions/PrototypeChecks.h"

namespace sim {

class Frame;

using ComponentPrototypes = std::vector<std::unique_ptr<ComponentPrototypeBase>>;

// Orders component prototypes by ascending component type id (stable for one kind).
void SortByComponentTypeId(ComponentPrototypes& prototypes);

// An entity prototype: the components, with their authored values, of a new entity.
class EntityPrototypeAsset : public lockstep::Asset {
 public:
  static constexpr const char* KindName = "EntityPrototype";
  [[nodiscard]] const char* Kind() const override { return KindName; }
  // In ascending component type id, ordered once when the asset is built.
  ComponentPrototypes Components;
};

// A stage's map: its entities in order, each a set of component prototypes. An entity's slot is
// its position plus one.
class MapAsset : public lockstep::Asset {
 public:
  static constexpr const char* KindName = "Map";
  [[nodiscard]] const char* Kind() const override { return KindName; }
  std::vector<ComponentPrototypes> Entities;
  // The stage settings asset of the map.
  lockstep::AssetId UserAsset{};
};

// Applies the prototypes (in ascending type id) to the entity; a component the entity already had
// is overwritten and the overwrite logged.
void ApplyComponentPrototypes(Frame& frame, lockstep::EntityHandle entity, std::span<const std::unique_ptr<ComponentPrototypeBase>> prototypes,
                              MaterializationContext context);

// A new entity made from the prototype; slot 1 names the entity itself.
lockstep::EntityHandle CreateEntity(Frame& frame, const EntityPrototypeAsset& prototype);

// Creates every map entity first, then applies each one's prototypes with the map's handles, so a
// prototype can name any entity of the map by its slot. Returns the handles in map order.
std::vector<lockstep::EntityHandle> LoadMap(Frame& frame, const MapAsset& map);

}  // namespace sim
