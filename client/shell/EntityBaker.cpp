/*
 * Walks the scene root by root, bakes what implements IBakable and logs each by owner and type,
 * then the total.
 */
#include "client/shell/EntityBaker.h"

#include <vector>

#include "client/shell/TypeName.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/EngineScene.h"
#include "platform/lockstep/Log.h"

namespace client {

int EntityBaker::OnBake(engine::EngineScene& scene) {
  int baked = 0;
  std::vector<IBakable*> bakables;
  for (std::size_t i = 0; i < scene.RootCount(); ++i) {
    bakables.clear();
    scene.Root(i)->GetComponentsInChildren(bakables, true);
    for (IBakable* bakable : bakables) {
      bakable->Bake();
      // The cast crosses from the interface to the Component side of the same object; a bakable
      // that is no Component throws std::bad_cast here, after its Bake has run.
      const auto& component = dynamic_cast<const engine::Component&>(*bakable);
      const auto* registered = engine::ComponentRegistry::Global().TypeOf(component);
      const std::string typeName = registered != nullptr ? registered->name : PlainTypeName(typeid(component));
      lockstep::Log::Info("Baked " + component.Owner()->Name() + " (" + typeName + ")");
      ++baked;
    }
  }
  lockstep::Log::Info("Baked {0} scene components", baked);
  return baked;
}

}  // namespace client
