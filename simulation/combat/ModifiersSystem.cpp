#include "simulation/combat/ModifiersSystem.h"

#include "simulation/combat/Modifiers.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Frame.h"
#include "simulation/units/UnitHooks.h"

namespace sim {

void ModifiersSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Modifiers>([&](EntityHandle entity, Modifiers&) { ModifierUtils::Update(frame, entity); });
}

void ModifierLockSystem::Update(Frame& frame) {
  frame.Entities().ForEach<ModifierLock>(
      [&](EntityHandle entity, ModifierLock& lock) { ModifierUtils::UpdateLock(frame, entity, lock); });
}

void ModifiersSystemOnlySignals::OnAdded(Frame& frame, EntityHandle, Modifiers* component) {
  ModifierUtils::Initialize(frame, *component);
}

void ModifiersSystemOnlySignals::OnRemoved(Frame& frame, EntityHandle, Modifiers* component) {
  ModifierUtils::Deinitialize(frame, *component);
}

void ModifiersSystemOnlySignals::OnRemoved(Frame& frame, EntityHandle entity, Buff*) {
  BuffUtils::Deinitialize(frame, entity, false);
}

void ModifiersSystemOnlySignals::OnDeath(Frame& frame, EntityHandle entity, EntityHandle) {
  ModifierUtils::OnDeath(frame, entity);
}

void ModifiersSystemOnlySignals::OnPathCompleted(Frame& frame, EntityHandle entity) { ModifierUtils::OnDeath(frame, entity); }

void ModifiersSystemOnlySignals::OnSpawn(Frame& frame, EntityHandle entity) {
  if (Modifiers* modifiers = frame.Entities().TryGet<Modifiers>(entity)) modifiers->IsDisabled = false;
}

void ModifiersSystemOnlySignals::OnPendingDamageAdded(Frame& frame, HealthData healthData) {
  if (healthData.Target.IsValid() && frame.Entities().Exists(healthData.Target)) {
    ModifierUtils::OnPendingDamageAdded(frame, healthData.Target, healthData);
  }
}

void ModifiersSystemOnlySignals::OnGameplayStateChanged(Frame& frame, EGameplayState newState) {
  if (newState != EGameplayState::MatchEnd) return;
  frame.Entities().ForEach<Modifiers>([&](EntityHandle entity, Modifiers&) { ModifierUtils::RemoveAll(frame, entity, false, false); });
}

void AddBuffSystems(SystemMakers& makers) {
  AddSystemMakers(makers, {
      {"ModifiersSystem", &MakeSystem<ModifiersSystem>},
      {"ModifierLockSystem", &MakeSystem<ModifierLockSystem>},
      {"ModifiersSystemOnlySignals", &MakeSystem<ModifiersSystemOnlySignals>},
  });
}

namespace {

void RemoveModifiersByPlayer(Frame& frame, EntityHandle entity, PlayerIndex player) {
  ModifierUtils::RemoveModifierByPlayer(frame, entity, player, nullptr);
}

void RemoveAllModifiers(Frame& frame, EntityHandle entity, bool includeNotRemovable, bool isDying) {
  ModifierUtils::RemoveAll(frame, entity, includeNotRemovable, isDying);
}

}  // namespace

void InstallModifierUnitHooks() {
  UnitHooks& hooks = InstalledUnitHooks();
  hooks.RemoveModifiersByPlayer = &RemoveModifiersByPlayer;
  hooks.RemoveAllModifiers = &RemoveAllModifiers;
  hooks.PlayVisualEffectExit = &VisualEffectUtils::PlayExit;
}

}  // namespace sim
