#pragma once

#include "platform/lockstep/EntityHandle.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct Parent;
enum class EAttachPoint : std::uint8_t;

// How a child hangs on its parent (the Parent fields of the same names).
struct ChildLinkOptions {
  // Added at run time: DestroyChildrenNonDynamic and an upgrade's children leave it.
  bool isDynamic = false;
  // Stays where it is instead of being placed on the parent.
  bool preventMovement = false;
  bool ignoreParentAbilities = false;
};

// The child's end of a parent/child link.
template <>
struct RecordMethods<Parent> : RecordSelf<Parent> {
  // Fills the link and appends the child to the parent's Children list (adding that component).
  void Initialize(Frame& frame, lockstep::EntityHandle parent, lockstep::EntityHandle child, EAttachPoint attachPoint,
                  ChildLinkOptions options);
  // Takes the child out of its parent's list; a stale child or parent is logged.
  void Deinitialize(Frame& frame, lockstep::EntityHandle child);
  // Places the child on the parent unless PreventMovement is set or the parent is gone.
  void Update(Frame& frame, lockstep::EntityHandle child);
  // Update places the child on the parent every tick: a child so held cannot walk anywhere.
  [[nodiscard]] bool HoldsChild(const Frame& frame, lockstep::EntityHandle child) const;
};

}  // namespace sim
