#pragma once

#include "client/match/Entities.h"
#include "platform/engine/Math.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/Frame.h"
#include "simulation/match/GeneratedRecords.h"

// What the entity view bindings share inside the library.
namespace client::BindingSupport {

// Client space: player 1 sees the board mirrored in y; depth follows the height on screen.
[[nodiscard]] inline bool HasToFlip() { return Entities::LocalPlayer == 1; }
[[nodiscard]] inline engine::Vector3 ToClientPosition(engine::Vector3 p) {
  const float y = HasToFlip() ? -p.y : p.y;
  return {p.x, y, y};
}
[[nodiscard]] inline engine::Vector3 ToClientDirection(engine::Vector3 d) { return HasToFlip() ? engine::Vector3{d.x, -d.y, d.z} : d; }

[[nodiscard]] inline engine::Vector3 ToFloats(const lockstep::FixedVector3& v) { return {v.X.ToFloat(), v.Y.ToFloat(), v.Z.ToFloat()}; }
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

}  // namespace client::BindingSupport
