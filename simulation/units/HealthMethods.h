#pragma once

#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "simulation/core/RecordMethods.h"

namespace sim {

class Frame;
class IConfiguration;
class UnitSettings;
struct Health;
struct HealthData;

// A unit's health. Heals land at once; damage waits in PendingDamages until Update drains it.
template <>
struct RecordMethods<Health> : RecordSelf<Health> {
  // Grows to the most hits a tick has brought, and keeps that room.
  static constexpr std::int32_t PendingDamagesCapacity = 0;
  static constexpr std::uint8_t InvulnerableBit = 1;
  // Set by Initialize: damage then queues, the queue made by the first.
  static constexpr std::uint8_t QueuesDamageBit = 2;

  // Full health from the settings, multiplier 1, an empty damage queue (none until the first damage).
  void Initialize(Frame& frame, const UnitSettings& settings, std::int32_t level);
  // Frees the damage queue.
  void Deinitialize(Frame& frame);
  // "health" (scaled by CurrentMultiplier) and "spawnInvulnerable" at the level (the owner's
  // remaining lives with UsePlayerLivesAsLevel); then full health. Without "health" the maximum
  // keeps its unscaled base. With UsePlayerLivesAsLevel the owner's Player must exist
  // (PlayerNotFoundError otherwise).
  void Configure(Frame& frame, lockstep::EntityHandle entity, const IConfiguration& configuration, std::int32_t level);

  // The one entry point for health changes. Ignored on a dead unit and for Action None. A heal
  // applies at once (nothing happens at full health); damage raises OnPendingDamageAdded and is
  // queued.
  void ApplyHealthData(Frame& frame, const HealthData& data);
  // Once per tick: follows the MaximumHealth stat keeping the health fraction, then applies the
  // queued damage in order until the unit dies and clears the queue. Nothing on a dead unit.
  // Signal handlers may add or remove Health components: the component is looked up again by
  // entity after each signal.
  void Update(Frame& frame, lockstep::EntityHandle entity);

  [[nodiscard]] bool IsAlive() const;
  [[nodiscard]] bool IsFull() const;
  [[nodiscard]] bool IsInvulnerable() const;
  void IsInvulnerable(bool value);
  void SetInvulnerable();
  void SetVulnerable();
  // Invulnerability cleared, health 0; raises nothing (the caller raises the death).
  void ForceKill(Frame& frame, lockstep::EntityHandle entity);
  void OnRespawn();
  // CurrentHealth / MaxHealth; 0 when MaxHealth <= 0.
  [[nodiscard]] lockstep::FixedPoint GetCurrentHealthPercentage() const;
  [[nodiscard]] lockstep::FixedPoint GetMaxHealth() const;
  [[nodiscard]] lockstep::FixedPoint GetCurrentHealth() const;
  void ForceCurrent(lockstep::FixedPoint value);
  void ForceMax(lockstep::FixedPoint value);
};

}  // namespace sim
