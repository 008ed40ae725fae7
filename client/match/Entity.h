#pragma once

#include <vector>

#include "client/shell/Scene.h"
#include "platform/engine/EntityComponent.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/lockstep/EntityView.h"
#include "simulation/core/Frame.h"

namespace client {

// The view of one simulation entity: a scene object whose entity components (on it and its
// children) mirror the entity. The framework's view gives the bound entity, the view asset and
// the two view events; Entities drives the life cycle, and this forwards each call to the
// components in list order, handing them the scene context on updates.
class Entity : public engine::Component, public lockstep::EntityView<sim::Frame> {
 public:
  // Seconds a destroyed entity's view stays on before it goes back to its pool.
  float DestroyDelay = 0;
  // Seconds of that time the view stands still before it slides by DestroyMoveOffset.
  float DestroyMoveDelay = 0;
  engine::Vector3 DestroyMoveOffset{};
  // A view placed in the stage scene: the map entity's slot (its position in the map plus one)
  // it shows; 0 for a view made from a view asset.
  int MapSlot = 0;

  // Keeps the scene, then lists every EntityComponent on the object and its children (inactive
  // ones included) in hierarchy order and binds each, in that order.
  void Initialize(Scene* scene);
  // Unbinds each component in list order, then empties the list.
  void Deinitialize();
  void Activate();
  void Deactivate();
  void Update_Internal(SceneContext& context);
  void LateUpdate_Internal(SceneContext& context);

  [[nodiscard]] Scene* OwningScene() const { return scene_; }
  [[nodiscard]] const std::vector<engine::EntityComponent*>& Components() const { return m_Components; }

  // The view a part is bound to; none before it was bound (or when something else bound it).
  [[nodiscard]] static Entity* Of(const engine::EntityComponent& component) {
    return dynamic_cast<Entity*>(component.BoundView());
  }

 private:
  Scene* scene_ = nullptr;
  std::vector<engine::EntityComponent*> m_Components;
};

}  // namespace client
