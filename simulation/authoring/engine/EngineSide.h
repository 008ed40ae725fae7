#pragma once

#include "platform/engine/ComponentRegistry.h"
#include "simulation/authoring/engine/AuthoredEntity.h"

namespace sim::authoring {

// Registers the authoring components (AuthoredEntity, NavMeshDefinition and every wrapper) with a registry, so scene
// documents holding them read and write; asset references go by the content's names.
void RegisterEngineSide(engine::ComponentRegistry& registry, const AuthoringAssets& assets);

}  // namespace sim::authoring
