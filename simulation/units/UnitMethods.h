#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/PlayerIndex.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class UnitSettings;
struct Unit;
struct UnitBehavior;
struct UnitBehavior_Ability;
struct Utf8String16;
enum class UnitState : std::uint8_t;
enum class ESpawnerType : std::int32_t;

// A unit's set-up, state machine and behaviour scheduling. Operations taking the entity expect it to
// carry this component.
template <>
struct RecordMethods<Unit> : RecordSelf<Unit> {
  // Fills the unit from its settings and adds or initialises the components the settings ask for.
  // level and upgradeLevel are 1 or more (Frame::CreateUnit raises 0 to 1).
  void Initialize(Frame& frame, lockstep::PlayerIndex owner, lockstep::EntityHandle entity, const UnitSettings& settings,
                  std::uint8_t level, std::uint8_t upgradeLevel, lockstep::EntityHandle source,
                  ESpawnerType spawnerType);
  // Frees the behaviour list and the four event-action lists.
  void Deinitialize(Frame& frame);

  // Builds the behaviour list: UnitBehaviors then Abilities, ids from 1 (a SpawnOnDeath gets 0),
  // sorted by the authored Priority field.
  void InitializeBehaviours(Frame& frame, lockstep::EntityHandle entity, const UnitSettings& settings);
  void InitializeEvents(Frame& frame, const UnitSettings& settings);
  // Stable insertion sort on the raw Priority field, whatever OverridePriority says.
  static void SortBehaviorByPriority(Frame& frame, lockstep::ListPtr<UnitBehavior> list);
  void DeinitializeBehaviours(Frame& frame);
  // As DeinitializeBehaviours, letting each behaviour react to the upgrade before it is dropped.
  void DeinitializeBehavioursOnUpgrade(Frame& frame, lockstep::EntityHandle entity);
  // The event actions of the spawn's start and end and of damage received, in list order; the
  // spawn's end then announces a tower.
  void OnUnitSpawn(Frame& frame, lockstep::EntityHandle entity);
  void OnUnitSpawnCompleted(Frame& frame, lockstep::EntityHandle entity);
  void OnUnitDamageReceived(Frame& frame, lockstep::EntityHandle entity);

  // First pass of UnitSystem: leaves Spawning once no Spawn is left, then the active-state pass.
  void Update(Frame& frame, lockstep::EntityHandle entity);
  void UpdateActiveState(Frame& frame, lockstep::EntityHandle entity);
  // Second pass of UnitSystem: offers behaviours a start.
  void LateUpdate(Frame& frame, lockstep::EntityHandle entity);
  [[nodiscard]] bool CanRunBehaviors(Frame& frame, lockstep::EntityHandle entity);
  void TryRunBehaviour(Frame& frame, lockstep::EntityHandle entity, std::int32_t behaviourIndex,
                       bool checkPreconditions);

  // Leaving Spawning (even into Spawning) raises ISignalOnSpawn then ISignalOnSpawnCompleted.
  void SetState(Frame& frame, lockstep::EntityHandle entity, UnitState state);
  [[nodiscard]] bool IsActive() const;
  [[nodiscard]] bool IsSpawning() const;
  // One stun more or one less (never below 0), with the side effects of the resulting state.
  void SetStunned(bool value, Frame& frame, lockstep::EntityHandle entity);
  // Own stuns, or a stunned unit anywhere up the parent chain.
  [[nodiscard]] static bool IsStunned(Frame& frame, lockstep::EntityHandle entity);
  void DisableBehaviours();
  void EnableBehaviours();
  [[nodiscard]] bool HasBehavioursDisabled() const;
  // Disables every behaviour (the match has ended).
  void DisableBehaviours(Frame& frame, lockstep::EntityHandle entity);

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
  [[nodiscard]] std::int32_t GetAbilityByName(Frame& frame, const Utf8String16& name) const;
  // Scanning from the end of the list: the index of the first BasicAttack ability, of one that is
  // also Ranged, or of the first Ranged StoreProjectiles / RayFollow member; false when none.
  [[nodiscard]] bool TryGetBasicAttack(Frame& frame, std::int32_t& index) const;
  [[nodiscard]] bool TryGetRangedBasicAttack(Frame& frame, std::int32_t& index) const;
  [[nodiscard]] bool TryGetStoreProjectilesBasicAttack(Frame& frame, std::int32_t& index) const;
  [[nodiscard]] bool TryGetRayFollowBasicAttack(Frame& frame, std::int32_t& index) const;
  [[nodiscard]] static lockstep::FixedPoint GetUnitFinalRange(Frame& frame, lockstep::EntityHandle entity,
                                                              lockstep::FixedPoint baseRange);

  // Death sequence: stops and notifies the behaviours, then (unless PreventDestroy) the death
  // animation or destruction; the kill-to-win mark goes to the owner's opponent.
  static void OnDeath(Frame& frame, lockstep::EntityHandle entity);
  static void PlayDeathAnimationOrDestroy(Frame& frame, lockstep::EntityHandle entity);
  // Destroys the unit, or starts its respawn countdown when it has an enabled Respawn.
  static void OnDeathAnimationCompleted(Frame& frame, lockstep::EntityHandle entity);
  void OnRespawnCompleted(Frame& frame, lockstep::EntityHandle entity);
  void OnPathCompleted(Frame& frame, lockstep::EntityHandle entity);
  void OnDragEnded(Frame& frame, lockstep::EntityHandle entity, lockstep::FixedVector2 worldPosition);
  void OnDestinationReached(Frame& frame, lockstep::EntityHandle entity);
  static void ChangeAlliance(Frame& frame, lockstep::EntityHandle entity);
};

}  // namespace sim
