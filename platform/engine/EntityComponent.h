#pragma once

#include <string>

#include "platform/engine/Object.h"

namespace engine {

// What the driver of entity components hands them on each update. The layer that drives them
// derives its own context from this and its components take it back with As<T>().
struct EntityUpdateContext {
  template <typename T>
  [[nodiscard]] T& As() {
    return static_cast<T&>(*this);
  }
  template <typename T>
  [[nodiscard]] const T& As() const {
    return static_cast<const T&>(*this);
  }
};

// Base of the parts of an entity view. The view they are bound to drives their six hooks, in this
// order over a life: initialise (bound to the view), activate, update and late update each frame,
// deactivate, deinitialise. Nothing else calls them; the engine's own hooks stay free for other
// uses. Owner object and name are fetched on first use and then kept.
class EntityComponent : public Component {
 public:
  void Initialize_Internal(Component* view) {
    view_ = view;
    OnInitialize();
  }
  void Deinitialize_Internal() { OnDeinitialize(); }
  void Activate_Internal() { OnActivate(); }
  void Deactivate_Internal() { OnDeactivate(); }
  void Update_Internal(EntityUpdateContext& context) { OnUpdate(context); }
  void LateUpdate_Internal(EntityUpdateContext& context) { OnLateUpdate(context); }

  // The view that bound this part (kept after it deinitialised); none before.
  [[nodiscard]] Component* BoundView() const { return view_; }
  [[nodiscard]] SceneObject* CachedObject() {
    if (object_ == nullptr) object_ = Owner();
    return object_;
  }
  [[nodiscard]] const std::string& CachedName() {
    if (!nameCached_) {
      name_ = CachedObject()->Name();
      nameCached_ = true;
    }
    return name_;
  }

 protected:
  virtual void OnInitialize() {}
  virtual void OnDeinitialize() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnUpdate(EntityUpdateContext& /*context*/) {}
  virtual void OnLateUpdate(EntityUpdateContext& /*context*/) {}

 private:
  Component* view_ = nullptr;
  SceneObject* object_ = nullptr;
  std::string name_;
  bool nameCached_ = false;
};

}  // namespace engine
