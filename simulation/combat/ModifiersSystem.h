#pragma once

#include "simulation/core/Signals.h"
#include "simulation/core/SystemMakers.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

// Updates every unit's modifiers once per tick, in component order.
class ModifiersSystem : public ListedSystem {
 public:
  ModifiersSystem() : ListedSystem("ModifiersSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
};

// Counts every ModifierLock down once per tick.
class ModifierLockSystem : public ListedSystem {
 public:
  ModifierLockSystem() : ListedSystem("ModifierLockSystem", lockstep::SystemKind::PerTick) {}
  void Update(Frame& frame) override;
};

// The modifiers' answers to their lists' life, a unit's death, spawn and path's end, pending
// damage and the end of the match.
class ModifiersSystemSignalsOnly : public ListedSystem,
                                   public ISignalOnComponentAdded<Modifiers>,
                                   public ISignalOnComponentRemoved<Modifiers>,
                                   public ISignalOnComponentRemoved<Buff>,
                                   public ISignalOnDeath,
                                   public ISignalOnPathCompleted,
                                   public ISignalOnSpawn,
                                   public ISignalOnPendingDamageAdded,
                                   public ISignalOnGameplayStateChanged {
 public:
  ModifiersSystemSignalsOnly() : ListedSystem("ModifiersSystemSignalsOnly", lockstep::SystemKind::SignalOnly) {}

  void OnAdded(Frame& frame, EntityHandle entity, Modifiers* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, Modifiers* component) override;
  void OnRemoved(Frame& frame, EntityHandle entity, Buff* component) override;
  void OnDeath(Frame& frame, EntityHandle entity, EntityHandle killer) override;
  void OnPathCompleted(Frame& frame, EntityHandle entity) override;
  void OnSpawn(Frame& frame, EntityHandle entity) override;
  void OnPendingDamageAdded(Frame& frame, HealthData healthData) override;
  void OnGameplayStateChanged(Frame& frame, EGameplayState newState) override;
};

// The modifier and lock systems, by name.
void AddBuffSystems(SystemMakers& makers);

// What a unit's life asks of its modifiers and visual effects.
namespace UnitCombat {

// The event action that takes back every modifier the source applied, on every unit of the match.
void RemoveInflictedModifiers(Frame& frame, EntityHandle source);
// The event action that shows the source's views: at its attach point when animated, else on it.
void SpawnUnitVfx(Frame& frame, EntityHandle source, const UnitAbility_SpawnVFX& action);
// The animators of the visual effects of the unit's modifiers switched on or off.
void SetModifierEffectsEnabled(Frame& frame, EntityHandle entity, bool enabled);
// A visual effect's fade-out when it is looped; false otherwise (or for an entity that is none).
[[nodiscard]] bool LoopedVisualEffectFadeOut(Frame& frame, EntityHandle entity, lockstep::FixedPoint& fadeOut);

}  // namespace UnitCombat

}  // namespace sim
