#pragma once

#include "client/shell/TypeName.h"
#include "platform/engine/EngineScene.h"

namespace client {

template <typename T>
std::string Scene::PlainTypeNameOf() {
  return PlainTypeName<T>();
}

template <typename T>
void SceneExtensions::GetComponents(const engine::EngineScene& scene, std::vector<T*>& out) {
  for (std::size_t i = 0; i < scene.RootCount(); ++i) scene.Root(i)->GetComponentsInChildren(out, false);
}

}  // namespace client
