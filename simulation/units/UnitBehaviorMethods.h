#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;
struct Unit;
struct UnitBehavior;
struct UnitBehavior_Ability;
struct Utf8String16;
enum class AloneRun : std::uint8_t;

// The dispatch of the operations every unit behaviour answers. Fields every member has (Id,
// Priority, OverridePriority) are read through the stored member; for a tag outside 1..8 the
// readers log "UnitBehaviour type not found <tag>" and return 0 / false, the setter does nothing.
template <>
struct RecordMethods<UnitBehavior> : RecordSelf<UnitBehavior> {
  // Zeroed, then the ability is copied in with tag 2.
  static UnitBehavior FromAbility(const UnitBehavior_Ability& ability);

  // Frees the lists the stored member owns and zeroes their handles.
  void Deinitialize(Frame& frame);

  [[nodiscard]] std::uint8_t Id() const;
  void SetId(std::uint8_t id);
  [[nodiscard]] std::uint8_t Priority() const;
  [[nodiscard]] bool OverridePriority() const;
  // Priority when OverridePriority is set, otherwise Id; smaller is more important.
  [[nodiscard]] std::uint8_t GetPriority() const;
  // Empty for SpawnOnDeath and for an unknown tag.
  [[nodiscard]] Utf8String16 Name() const;

  // The member's own set-up when the list is built, and its per-level values from its node.
  void Initialize(Frame& frame, lockstep::EntityHandle entity);
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration);
  void Update(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity);
  // True when the behaviour started or is still running.
  bool Run(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity, std::uint8_t level,
           std::uint8_t upgradeLevel);
  bool TryRunNow(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity, std::uint8_t level,
                 std::uint8_t upgradeLevel);
  void StopRunning(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity);
  void OnStunned(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity);
  void OnDeath(Frame& frame, lockstep::EntityHandle entity);
  void OnRespawn(Frame& frame, lockstep::EntityHandle entity);
  void OnPathCompleted(Frame& frame, lockstep::EntityHandle entity);
  void OnUpgradeUnit(Frame& frame, lockstep::EntityHandle entity);
  void OnDragEnded(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedVector3 position);
  void OnDestinationReached(Frame& frame, lockstep::EntityHandle entity);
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

  // Update and the start of Run for the stored behaviour itself, no copy: only where they change
  // nothing but this behaviour and the unit's main range (see UnitHooks::AbilityOps).
  // UpdateAlone is false, having done nothing, for a member whose update may reach further; unit is
  // the entity's Unit as a look-up would find it now, or null to have it looked up.
  // TryRunAlone is false when Run has more to do, otherwise it gives Run's result in `ran`.
  bool UpdateAlone(Frame& frame, lockstep::EntityHandle entity, Unit* unit);
  // `stunned`: the entity is a unit and stunned, as the caller knows.
  bool TryRunAlone(Frame& frame, lockstep::EntityHandle entity, bool stunned, bool& ran);
  // After TryRunAlone left Run undecided: an ability's idle search where it reads only the board,
  // on the stored behaviour (see Abilities::SearchAlone); Undecided, having done nothing, otherwise.
  AloneRun SearchAlone(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity, bool& ran);
  // Run, after TryRunAlone (and SearchAlone) left it at `reached`: the rest of the run, no part twice.
  bool RunFrom(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity, std::uint8_t level,
               std::uint8_t upgradeLevel, AloneRun reached);

  // The leading bytes that hold the behaviour's state: the tag and the stored member (the whole
  // union for an unknown tag). The bytes past them are never read through the member.
  [[nodiscard]] std::size_t StateBytes() const;
};

}  // namespace sim
