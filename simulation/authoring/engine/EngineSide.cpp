/*
 * Puts the scene object and nav mesh components in the registry by name, then hands the same
 * registry and assets to RegisterEntityComponents.
 */
#include "simulation/authoring/engine/EngineSide.h"

#include "simulation/authoring/engine/GeneratedEntityComponents.h"

namespace sim::authoring {

void RegisterEngineSide(engine::ComponentRegistry& registry, const AuthoringAssets& assets) {
  registry.Register<AuthoredEntity>("AuthoredEntity");
  registry.Register<NavMeshDefinition>("NavMeshDefinition");
  RegisterEntityComponents(registry, assets);
}

}  // namespace sim::authoring
