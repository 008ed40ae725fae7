/*
 * Relays a language change to registered observers through one component that is found, or made,
 * on demand. The static entry point resolves that component and calls its member notification. The
 * list holds bare pointers, so an observer must unregister before it is destroyed.
 */
#include "client/localization/LocalizationMonitor.h"

#include <algorithm>

#include "platform/engine/Engine.h"

namespace client {

LocalizationMonitor* LocalizationMonitor::Instance() {
  auto& e = engine::Engine::Get();
  LocalizationMonitor* found = nullptr;
  e.Scenes().ForEachSceneFast([&](const engine::EngineScene& scene) {
    // Returning does not end the scene walk, so after a hit each later scene leaves here at once.
    if (found != nullptr || !scene.IsLoaded()) return;
    for (std::size_t i = 0; i < scene.RootCount() && found == nullptr; ++i) {
      engine::SceneObject* root = scene.Root(i);
      if (!root->IsDestroyed() && root->Name() == ObjectName) found = root->GetComponent<LocalizationMonitor>();
    }
  });
  if (found != nullptr) return found;
  engine::SceneObject* object = e.CreateObject(ObjectName);
  e.DontDestroyOnLoad(object);
  return object->AddComponent<LocalizationMonitor>();
}

void LocalizationMonitor::NotifyLocalizationChanged() {
  if (engine::Engine::Current() == nullptr) return;
  Instance()->OnLocalizationChanged();
}

void LocalizationMonitor::Unregister(LocalizationObserver* observer) {
  auto it = std::find(localizationObservers.begin(), localizationObservers.end(), observer);
  if (it != localizationObservers.end()) localizationObservers.erase(it);
}

void LocalizationMonitor::OnLocalizationChanged() {
  // Callbacks may register or unregister, which would invalidate the iterators of a loop over the
  // member itself.
  const auto observers = localizationObservers;
  for (LocalizationObserver* o : observers) {
    // One that unregistered during an earlier call (destroyed with its object) is skipped.
    if (std::find(localizationObservers.begin(), localizationObservers.end(), o) != localizationObservers.end()) o->OnLocalizationChanged();
  }
}

}  // namespace client
