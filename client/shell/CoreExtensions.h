#pragma once

#include <stdexcept>

#include "platform/engine/Object.h"

namespace client::ObjectExtensions {

// True only for a missing reference: a destroyed object that is still referenced is not null here.
[[nodiscard]] inline bool IsNull(const engine::Object* object) { return object == nullptr; }
template <typename T>
[[nodiscard]] bool IsNull(const engine::Ref<T>& reference) {
  return reference.IsNull();
}

}  // namespace client::ObjectExtensions

namespace client::CoreSceneObjectExtensions {

// The object's live T, or a new one added to it. Throws std::invalid_argument for a missing object.
template <typename T>
T* GetOrAddComponent(engine::SceneObject* object) {
  if (object == nullptr) throw std::invalid_argument("GetOrAddComponent: the scene object is missing");
  if (T* existing = object->GetComponent<T>()) return existing;
  return object->AddComponent<T>();
}

}  // namespace client::CoreSceneObjectExtensions
