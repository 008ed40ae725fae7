#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct UnitBehavior;
struct UnitBehavior_Ability;
struct Utf8String16;

// A unit behaviour's reads and plain state changes; the dispatch of its members' own operations
// is the life cycle's (simulation/lifecycle/BehaviourDispatch.h). Fields every member has (Id,
// Priority, OverridePriority) are read through the stored member; for a tag outside 1..8 the
// readers log "UnitBehaviour type not found <tag>" and return 0 / false, the setter does nothing.
template <>
struct RecordMethods<UnitBehavior> : RecordSelf<UnitBehavior> {
  // Zeroed, then the ability is copied in with tag 2.
  static UnitBehavior FromAbility(const UnitBehavior_Ability& ability);

  [[nodiscard]] std::uint8_t Id() const;
  void SetId(std::uint8_t id);
  [[nodiscard]] std::uint8_t Priority() const;
  [[nodiscard]] bool OverridePriority() const;
  // Priority when OverridePriority is set, otherwise Id; smaller is more important.
  [[nodiscard]] std::uint8_t GetPriority() const;
  // Empty for SpawnOnDeath and for an unknown tag.
  [[nodiscard]] Utf8String16 Name() const;

  // What a respawn, the end of the path and the end of the match do to the member's own state.
  void OnRespawn(Frame& frame, lockstep::EntityHandle entity);
  void OnPathCompleted(Frame& frame, lockstep::EntityHandle entity);
  void Disable(Frame& frame, lockstep::EntityHandle entity);

  // An ability is cancelable once it has performed in its cycle, unless its unit follows a path or
  // the ability forbids it.
  [[nodiscard]] bool CanBeCanceled(Frame& frame, lockstep::EntityHandle entity) const;
  [[nodiscard]] bool IsPassive() const;
  [[nodiscard]] bool ShouldIgnoreStun() const;
  [[nodiscard]] bool ShouldPreventMovement(Frame& frame, lockstep::EntityHandle entity) const;
  [[nodiscard]] bool CanCastWhileMoving() const;
  [[nodiscard]] bool CanCastWhileInactive() const;
  [[nodiscard]] bool IsLocked() const;
  [[nodiscard]] bool HadHighestPriority() const;

  // The leading bytes that hold the behaviour's state: the tag and the stored member (the whole
  // union for an unknown tag). The bytes past them are never read through the member.
  [[nodiscard]] std::size_t StateBytes() const;
};

}  // namespace sim
