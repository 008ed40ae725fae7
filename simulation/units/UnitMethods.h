#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
struct SfxInfo;
struct Unit;
struct UnitBehavior;
struct Utf8String16;
enum class UnitState : std::uint8_t;
enum class ESpawnerType : std::int32_t;

// A unit's reads and plain state changes. Its life (set-up, behaviour scheduling and dispatch,
// stuns, death) is the life cycle's: simulation/lifecycle/UnitLife.h. Operations taking the entity
// expect it to carry this component.
template <>
struct RecordMethods<Unit> : RecordSelf<Unit> {
  [[nodiscard]] bool CanRunBehaviors(Frame& frame, lockstep::EntityHandle entity);

  // Leaving Spawning (even into Spawning) raises ISignalOnSpawn then ISignalOnSpawnCompleted.
  void SetState(Frame& frame, lockstep::EntityHandle entity, UnitState state);
  [[nodiscard]] bool IsActive() const;
  [[nodiscard]] bool IsSpawning() const;
  // Own stuns, or a stunned unit anywhere up the parent chain.
  [[nodiscard]] static bool IsStunned(Frame& frame, lockstep::EntityHandle entity);
  void DisableBehaviours();
  void EnableBehaviours();
  [[nodiscard]] bool HasBehavioursDisabled() const;

  [[nodiscard]] bool KillToWin() const;
  [[nodiscard]] bool IgnoreSpawnAnimation() const;
  [[nodiscard]] bool DestroyOnWaveEnd() const;
  [[nodiscard]] bool IsHero() const;
  [[nodiscard]] bool IsTower() const;
  [[nodiscard]] bool IsFlying() const;
  [[nodiscard]] bool HasGoldReward() const;
  void DepleteGoldReward();
  void SetImmuneToModifiers();
  void SetCanReceiveModifiers();
  void SetCurrentTile(std::uint16_t tile);
  [[nodiscard]] std::uint16_t GetCurrentTile() const;
  [[nodiscard]] ESpawnerType GetSpawnerType() const;
  // The sound a taunting unit plays when dragged: its settings' taunt prefix and delay, the rest
  // zero (all zero without settings).
  [[nodiscard]] SfxInfo TauntSound(Frame& frame) const;

  // Index into Behaviors of the first behaviour with that id, or -1.
  [[nodiscard]] std::int32_t GetBehaviorById(Frame& frame, std::uint8_t id) const;
  // Index of the running behaviour, or -1 when none runs (or its id matches nothing).
  [[nodiscard]] std::int32_t GetRunningBehavior(Frame& frame) const;
  [[nodiscard]] bool IsRunningBehavior() const;
  // Index of the first behaviour of any kind whose Name equals name, or -1.
  [[nodiscard]] std::int32_t GetBehaviorByName(Frame& frame, const Utf8String16& name) const;

  // Index of the behaviour with that id when it is an Ability, or -1.
  [[nodiscard]] std::int32_t GetAbilityById(Frame& frame, std::uint8_t id) const;
  // Index of the first Ability (tag 2) whose Name equals name, or -1.
  [[nodiscard]] std::int32_t GetAbilityByName(const Frame& frame, const Utf8String16& name) const;
  // Scanning from the end of the list: the index of the first BasicAttack ability, of one that is
  // also Ranged, or of the first Ranged StoreProjectiles / RayFollow member; false when none.
  [[nodiscard]] bool TryGetBasicAttack(Frame& frame, std::int32_t& index) const;
  [[nodiscard]] bool TryGetRangedBasicAttack(Frame& frame, std::int32_t& index) const;
  [[nodiscard]] bool TryGetStoreProjectilesBasicAttack(Frame& frame, std::int32_t& index) const;
  [[nodiscard]] bool TryGetRayFollowBasicAttack(Frame& frame, std::int32_t& index) const;
  [[nodiscard]] static lockstep::FixedPoint GetUnitFinalRange(const Frame& frame, lockstep::EntityHandle entity,
                                                              lockstep::FixedPoint baseRange);
};

}  // namespace sim
