#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/EngineScene.h"
#include "simulation/definitions/EntityPrototypes.h"
#include "simulation/authoring/JsonWriter.h"
#include "simulation/authoring/engine/AuthoredEntity.h"

namespace sim::authoring {

// The authored objects of a scene in map order: objects carrying AuthoredEntity and active in
// the hierarchy, depth first (an object before its children) in document order.
[[nodiscard]] std::vector<const AuthoredEntity*> AuthoredEntitiesOf(const engine::EngineScene& scene);

// Bakes a scene into a map: one map entity per authored object (slot = position + 1), holding the
// prototypes of its wrappers; each wrapper is refreshed from its object, then asked for its
// prototype with the map's converter.
[[nodiscard]] std::unique_ptr<MapAsset> ExportSceneToMap(const engine::EngineScene& scene, lockstep::AssetId userAsset);

// The content document of a map, {"assets": [{"kind": "Map", ...}]}, as the content loader reads
// it; each entity's comment is its object's hierarchy path. Problems go to the writer's errors.
[[nodiscard]] nlohmann::json WriteMapDocument(const MapAsset& map, std::string_view name,
                                              const std::vector<std::string>& entityComments, JsonWriter& writer);

// An object's position in its scene's own space (the engine's world position without the screen
// anchoring of the root).
[[nodiscard]] engine::Vector3 ScenePosition(const engine::SceneObject& object);

// The hierarchy path of an object, as scene documents name it ("Root/Board/Grid").
[[nodiscard]] std::string HierarchyPath(const engine::SceneObject& object);

}  // namespace sim::authoring
