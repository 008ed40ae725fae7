#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct Squad;
struct SubUnit;
struct SubUnitUnit;

// A group of units that move and are selected together (barrack soldiers, a group power). The
// squad entity holds its members with their offsets from the rally point; it ends as soon as any
// member is gone. The queries are read-only and also serve the bot and the match client: a counted
// member is one without Health or with Health alive.
template <>
struct RecordMethods<Squad> : RecordSelf<Squad> {
  static constexpr std::int32_t ListCapacity = 8;

  // Puts entity and its offset at index (replacing, else appending); the lists are made on first
  // use. Each index above 0 raises OnSquadConfigured(squadEntity).
  static void SetEntity(Frame& frame, lockstep::EntityHandle squadEntity, std::int32_t index,
                        lockstep::EntityHandle entity, lockstep::FixedVector2 offset);
  // SetEntity, and the member's Unit names the squad.
  static void AddMember(Frame& frame, lockstep::EntityHandle squadEntity, std::int32_t index,
                        lockstep::EntityHandle member, lockstep::FixedVector2 offset);
  // A new squad of the player at the position, selected like its first member: that member's
  // selectable bounds and offset, and draggable when it is.
  [[nodiscard]] static lockstep::EntityHandle CreateFor(Frame& frame, lockstep::PlayerIndex owner,
                                                        lockstep::FixedVector3 position, lockstep::EntityHandle first);
  // A new rally point: every member with a Block walks to it plus its offset; the last taunting
  // member's movement sound plays at the squad.
  static void SetIdlePosition(Frame& frame, lockstep::EntityHandle squadEntity, lockstep::FixedVector2 worldPosition);
  // Per tick: ends the squad when a member is gone; otherwise selectable only while no member is
  // busy, and then anchored on its last living member.
  static void Update(Frame& frame, lockstep::EntityHandle squadEntity);
  // Frees both lists.
  void Deinitialize(Frame& frame);

  [[nodiscard]] lockstep::EntityHandle GetFirstEntityInSquad(Frame& frame) const;
  [[nodiscard]] lockstep::EntityHandle GetFirstAliveEntity(Frame& frame) const;
  [[nodiscard]] bool IsFighting(Frame& frame) const;
  [[nodiscard]] bool IsAttackingRanged(Frame& frame) const;
  [[nodiscard]] bool IsMovingToIdleByUser(Frame& frame) const;
  // Summed current over summed maximum health of the living members; 0 without any.
  [[nodiscard]] lockstep::FixedPoint GetHealthPercentage(Frame& frame) const;
  // Mean of the members' positions plus offsets (members without a transform left out); the rally
  // point when no member has one.
  [[nodiscard]] lockstep::FixedVector3 GetCenterPosition(Frame& frame) const;
};

// Followers of a unit (its owner): they keep an offset from it, mirrored with its facing, and die
// with it; losing one may reset one of the owner's abilities.
template <>
struct RecordMethods<SubUnit> : RecordSelf<SubUnit> {
  static constexpr std::int32_t ListCapacity = 8;

  void AllocateList(Frame& frame);
  void FreeList(Frame& frame);
  // Lists entity as a follower of source at its offset from source's position.
  void SetEntity(Frame& frame, lockstep::EntityHandle source, lockstep::EntityHandle entity,
                 lockstep::FixedVector2 position, lockstep::FixedPoint ignoreFollowRadius);
  // Per tick, on the owner: moves the followers once the owner's rally point moved; drops the
  // followers that are gone and ends them all when the owner died.
  static void Update(Frame& frame, lockstep::EntityHandle owner);
  // Whether the followers should be moved for this item; removes items whose follower ended.
  static bool CheckConditions(Frame& frame, lockstep::EntityHandle owner, std::int32_t index);
  static void SetIdlePosition(Frame& frame, lockstep::EntityHandle owner);
  // A follower was lost: the owner's named ability may start again.
  static void Deinitialize(Frame& frame, lockstep::EntityHandle owner);
};

}  // namespace sim
