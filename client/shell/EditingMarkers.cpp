/*
 * Hides objects that carry one of the markers, and registers the marker components by name with
 * the fields that can be set on them.
 */
#include "client/shell/EditingMarkers.h"

#include "platform/engine/ComponentRegistry.h"

namespace client {

// The object switches itself off as soon as the component is enabled.
void DestroyOnBuild::OnEnable() { Owner()->SetActive(false); }

void RegisterEditingMarkers() {
  auto& registry = engine::ComponentRegistry::Global();
  // The first name registered stands for all four, so a repeated call does nothing.
  if (registry.Find("DestroyOnBuild") != nullptr) return;
  registry.Register<DestroyOnBuild>("DestroyOnBuild").Field("callbackOrder", &DestroyOnBuild::callbackOrder);
  registry.Register<FlipChildToPlayer1>("FlipChildToPlayer1");
  registry.Register<FlipTowerHolderWhileEditing>("FlipTowerHolderWhileEditing")
      .Field("repeatedInstance", &FlipTowerHolderWhileEditing::repeatedInstance);
  registry.Register<FindImagesPointingToTexture>("FindImagesPointingToTexture")
      .Field("parent", &FindImagesPointingToTexture::parent)
      .Field("texture", &FindImagesPointingToTexture::texture)
      .Field("searchNone", &FindImagesPointingToTexture::searchNone);
}

}  // namespace client
