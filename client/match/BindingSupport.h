#pragma once

#include <utility>

#include "client/match/Entities.h"
#include "client/match/Entity.h"
#include "platform/engine/Math.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/Frame.h"
#include "simulation/match/GeneratedRecords.h"

// What the entity view bindings share inside the library.
namespace client::BindingSupport {

[[nodiscard]] inline lockstep::FixedVector3 ToFixed(engine::Vector3 v) {
  return {lockstep::FixedPoint::FromFloat(v.x), lockstep::FixedPoint::FromFloat(v.y), lockstep::FixedPoint::FromFloat(v.z)};
}

// Whether the unit or one of its parents (up a bounded chain) is stunned, read without touching
// the frame.
[[nodiscard]] inline bool IsStunned(const sim::Frame& frame, lockstep::EntityHandle entity) {
  const auto& store = frame.Entities();
  for (int depth = 0; depth < 64; ++depth) {
    const sim::Unit* unit = store.TryGet<sim::Unit>(entity);
    if (unit == nullptr) return false;
    if (unit->StunCount != 0) return true;
    const sim::Parent* link = store.TryGet<sim::Parent>(entity);
    if (link == nullptr || !link->ParentEntity.IsValid() || !store.Exists(link->ParentEntity)) return false;
    entity = link->ParentEntity;
  }
  return false;
}

// A binding's view events: subscribed in OnInitialize, given back in OnDeinitialize; 0 without a
// bound view.
template <typename Binding, typename Handler>
std::int32_t OnInstantiated(Binding& binding, Handler handler) {
  Entity* view = binding.View();
  return view != nullptr ? view->OnEntityInstantiated(std::move(handler)) : 0;
}
template <typename Binding, typename Handler>
std::int32_t OnDestroyed(Binding& binding, Handler handler) {
  Entity* view = binding.View();
  return view != nullptr ? view->OnEntityDestroyed(std::move(handler)) : 0;
}
template <typename Binding>
void Unsubscribe(Binding& binding, std::int32_t& id) {
  if (id != 0 && binding.View() != nullptr) binding.View()->Unsubscribe(id);
  id = 0;
}

}  // namespace client::BindingSupport
