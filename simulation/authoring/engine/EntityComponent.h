#pragma once

#include "platform/engine/Object.h"

namespace sim::authoring {

// The base of an entity view's components, with six lifecycle hooks in this order: initialise,
// deinitialise, activate, deactivate, update, late update. The engine's hooks drive them.
// (The client shell owns the entity views; until it does, the authoring side keeps this base.)
class EntityComponent : public engine::Component {
 protected:
  virtual void Initialize() {}
  virtual void Deinitialize() {}
  virtual void Activate() {}
  virtual void Deactivate() {}
  virtual void OnUpdate() {}
  virtual void OnLateUpdate() {}

  void Awake() final { Initialize(); }
  void OnDestroy() final { Deinitialize(); }
  void OnEnable() final { Activate(); }
  void OnDisable() final { Deactivate(); }
  void Update() final { OnUpdate(); }
  void LateUpdate() final { OnLateUpdate(); }
};

}  // namespace sim::authoring
