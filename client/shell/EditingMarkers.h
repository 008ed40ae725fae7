#pragma once

#include <cstdint>
#include <string>

#include "client/shell/TypeRegistry.h"
#include "platform/engine/Object.h"

namespace client {

// An object that exists only while editing: whenever the component is enabled in a running game
// (and this client only runs games) its object deactivates itself.
class DestroyOnBuild : public engine::Component {
 public:
  // The order among build callbacks.
  int callbackOrder = 0;

 protected:
  void OnEnable() override;
};

// Editing markers with no run-time behaviour.
class FlipChildToPlayer1 : public engine::Component {};
class FlipTowerHolderWhileEditing : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> repeatedInstance;
};
class FindImagesPointingToTexture : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> parent;
  std::string texture;
  bool searchNone = false;
};

// Field attributes for the editor's inspectors; no data, no run-time behaviour.
class CreepAttribute : public Attribute {};
class ReadOnlyAttribute : public Attribute {};
class TargetSearchAttribute : public Attribute {};

// Registers the markers as document components (once).
void RegisterEditingMarkers();

}  // namespace client
