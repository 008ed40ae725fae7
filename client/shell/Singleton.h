#pragma once

#include "client/shell/TypeName.h"
#include "platform/engine/Engine.h"

namespace client {
namespace detail {

// One instance slot per T. A destroyed instance reads as missing; OnInit runs after every
// resolution from empty, inside the access that resolved it.
template <typename T, bool CreateWhenMissing>
class SingletonBase : public engine::Component {
 public:
  static T* Instance() {
    if (T* live = instance_.Get()) return live;
    auto& engine = engine::Engine::Get();
    T* found = engine.FindObjectOfType<T>(true);
    if constexpr (CreateWhenMissing) {
      // Not marked to survive loads: it goes with the scene that was active when it was made.
      if (found == nullptr) found = engine.CreateObject(PlainTypeName<T>())->template AddComponent<T>();
    }
    instance_ = found;
    if (found != nullptr) static_cast<SingletonBase*>(found)->OnInit();
    return found;
  }

 protected:
  virtual void OnInit() {}
  void OnDestroy() override {
    if (instance_.Raw() == this) instance_ = nullptr;
  }

 private:
  static inline engine::Ref<T> instance_;
};

}  // namespace detail

// Found or created on first access; a class derives with itself as T.
template <typename T>
class SingletonBehaviour : public detail::SingletonBase<T, true> {};

// Found only: none when no such object is loaded (and OnInit is not called).
template <typename T>
class SingletonSimulationBehaviour : public detail::SingletonBase<T, false> {
 public:
  static std::string InstanceName() { return PlainTypeName<T>(); }
};

template <typename T>
class SingletonBehaviour2 : public detail::SingletonBase<T, false> {};

}  // namespace client
