#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;
class UnitSettings;
struct Block;
struct TowerBarrackSoldiersDisableActiveAbilities;

// Melee blocking: one state machine for blockers (heroes, barrack soldiers) and the creeps they
// hold. A creep keeps its primary blocker in Target; further blockers stand above or below it.
// The pairing operations here touch only the two Blocks; the per-tick search and the walking that
// need the target searcher, the grid and movement are targeting's (MeleeBlocking). Every operation
// that reaches the partner's Block looks it up again and treats a partner without one as gone.
template <>
struct RecordMethods<Block> : RecordSelf<Block> {
  // Range used when the configuration has no "blockRange".
  static constexpr lockstep::FixedPoint DefaultRange = lockstep::FixedPoint::FromRaw(32768);

  // Idle at the unit's position, disabled until its spawn completes.
  void Initialize(Frame& frame, lockstep::EntityHandle entity, const UnitSettings& settings);
  // Range = "blockRange" for the level, DefaultRange without the key.
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration, std::int32_t level);

  [[nodiscard]] bool IsIdle() const;
  [[nodiscard]] bool IsBlocked() const;             // a creep claimed or held
  [[nodiscard]] bool IsBlocking() const;            // a blocker holding its creep
  [[nodiscard]] bool IsInMeleeRange() const;        // held or holding
  [[nodiscard]] bool WasSpotted() const;
  [[nodiscard]] bool IsMovingToBlock() const;
  [[nodiscard]] bool ShouldMove() const;            // walks by its block movement
  [[nodiscard]] bool IsMovingToIdle() const;
  [[nodiscard]] bool IsMovingToIdleByUser() const;
  [[nodiscard]] bool IsFighting() const;            // any pairing state

  // Claims target for this blocker (entity); false when target cannot be claimed.
  bool BlockTarget(Frame& frame, lockstep::EntityHandle entity, lockstep::EntityHandle target);
  // On a creep: a side for one more secondary blocker, true for the upper one. A third and later
  // blocker draws its side from the frame's generator.
  bool RequestSecondaryBlockerPosition(Frame& frame);
  // On a creep: gives a secondary blocker's side back, never below 0.
  void ReleaseSecondaryBlockerPosition(bool isBlockingUp);
  // Drops the partner: a creep becomes Idle, a blocker walks back to its post.
  void AbandonBlock();
  // Where a walking blocker heads: beside its creep, on the side the creep faces, or its post.
  [[nodiscard]] lockstep::FixedVector2 GetTargetPosition(Frame& frame, lockstep::EntityHandle entity) const;
  // The squad's position for a soldier of a living squad, else the post.
  [[nodiscard]] lockstep::FixedVector2 GetTargetingCenter(Frame& frame, lockstep::EntityHandle entity) const;
  // The walk ended: the unit idles and gets its behaviours back; a blocker at its creep holds it.
  void OnDestinationReached(Frame& frame, lockstep::EntityHandle entity);
  // A new post given by the player (or a squad, teleport, barrack). Frees the partner; with
  // setMovingState the blocker walks there ignoring creeps, else it is Idle at once.
  void MoveIdlePositionByUser(Frame& frame, lockstep::FixedVector2 worldPosition, bool setMovingState);
  void Disable();
  void Enable();
  // The spawn completed: enabled, a blocker walks to its post first; a live blocker named by
  // ForceTarget claims this unit. hasFollowPath: the unit walks a path (a creep).
  void OnSpawnCompleted(Frame& frame, lockstep::EntityHandle entity, bool hasFollowPath);
};

// Keeps a fresh barrack soldier's behaviours off until it first reaches its post.
template <>
struct RecordMethods<TowerBarrackSoldiersDisableActiveAbilities> : RecordSelf<TowerBarrackSoldiersDisableActiveAbilities> {
  // One more behaviour lock on the entity's Unit; nothing without one.
  static void Initialize(Frame& frame, lockstep::EntityHandle entity);
  static void Deinitialize(Frame& frame, lockstep::EntityHandle entity);
};

}  // namespace sim
