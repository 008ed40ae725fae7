/*
 * Maps a map's name to an asset id and finds the map object a match takes its map from, by walking
 * the root objects of the loaded scenes.
 */
#include "client/session/MapObject.h"

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineScene.h"
#include "simulation/authoring/ContentLoader.h"

namespace client {

lockstep::AssetId MapObject::MapId() const { return map.empty() ? lockstep::AssetId::None : sim::authoring::AssetIdOfName(map); }

MapObject* MapObject::Find() {
  auto& scenes = engine::Engine::Get().Scenes();
  std::vector<engine::SceneObject*> roots;
  for (std::size_t i = 0; i < scenes.SceneCount(); ++i) {
    const engine::EngineScene* scene = scenes.GetSceneAt(i);
    if (!scene->IsLoaded()) continue;
    roots.clear();
    scene->GetRootObjects(roots);
    for (engine::SceneObject* root : roots) {
      if (!root->ActiveInHierarchy()) continue;
      // The first hit ends the search, so with two map objects the earlier scene or root wins.
      if (auto* found = root->GetComponentInChildren<MapObject>()) return found;
    }
  }
  return nullptr;
}

}  // namespace client
