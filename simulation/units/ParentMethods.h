#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct Parent;
enum class EAttachPoint : std::uint8_t;

// The child's end of a parent/child link.
template <>
struct RecordMethods<Parent> : RecordSelf<Parent> {
  // Fills the link and appends the child to the parent's Children list (adding that component).
  void Initialize(Frame& frame, lockstep::EntityHandle parent, lockstep::EntityHandle child, EAttachPoint attachPoint,
                  bool isDynamic, bool preventMovement, bool ignoreParentAbilities);
  // Takes the child out of its parent's list; a stale child or parent is logged.
  void Deinitialize(Frame& frame, lockstep::EntityHandle child);
  // Places the child on the parent unless PreventMovement is set or the parent is gone.
  void Update(Frame& frame, lockstep::EntityHandle child);
};

}  // namespace sim
