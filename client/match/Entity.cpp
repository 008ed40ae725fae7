/*
 * Fans life-cycle and update calls out to the components gathered by Initialize, over raw pointers
 * in a plain vector. A component must not initialise or deinitialise its own view from inside such
 * a call, since that changes the list being walked.
 */
#include "client/match/Entity.h"

namespace client {

void Entity::Initialize(Scene* scene) {
  scene_ = scene;
  Owner()->GetComponentsInChildren(m_Components, true);
  for (engine::EntityComponent* component : m_Components) component->Initialize_Internal(this);
}

void Entity::Deinitialize() {
  for (engine::EntityComponent* component : m_Components) component->Deinitialize_Internal();
  // With the list empty, a later Activate or update call reaches no component.
  m_Components.clear();
}

void Entity::Activate() {
  for (engine::EntityComponent* component : m_Components) component->Activate_Internal();
}

void Entity::Deactivate() {
  for (engine::EntityComponent* component : m_Components) component->Deactivate_Internal();
}

void Entity::Update_Internal(SceneContext& context) {
  for (engine::EntityComponent* component : m_Components) component->Update_Internal(context);
}

void Entity::LateUpdate_Internal(SceneContext& context) {
  for (engine::EntityComponent* component : m_Components) component->LateUpdate_Internal(context);
}

}  // namespace client
