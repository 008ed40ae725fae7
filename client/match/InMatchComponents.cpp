#include "client/match/InMatchComponents.h"

#include "client/match/ClientEvents.h"
#include "platform/engine/ComponentRegistry.h"

namespace client {

void RegisterInMatchComponents() {
  auto& registry = engine::ComponentRegistry::Global();
  if (registry.Find("ClientEvents") != nullptr) return;
  registry.Register<ClientEvents>("ClientEvents");
}

}  // namespace client
