/*
 * Connects the simulation's ticks and signals to the modifier code: the systems here decide when
 * something happens and to whom, and ModifierUtils, BuffUtils and VisualEffectUtils do the work.
 * Two systems run on the tick, while the third keeps no state and only answers signals. The
 * UnitCombat functions are direct entry points that reach a unit's modifiers, their buffs and the
 * effects of those buffs through entity lists on the frame heap. Such lists are copied out before
 * they are walked.
 */
#include "simulation/combat/ModifiersSystem.h"

#include <vector>

#include "simulation/core/GatheredEntities.h"
#include "simulation/combat/Modifiers.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Frame.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim {

void ModifiersSystem::Update(Frame& frame) {
  frame.Entities().ForEach<Modifiers>([&](EntityHandle entity, Modifiers& modifiers) {
    // A unit may carry the component with no modifier in it; it then costs this one check per
    // tick.
    if (ModifierUtils::HoldsModifier(frame.Heap(), modifiers)) ModifierUtils::UpdateHeld(frame, entity);
  });
}

void ModifierLockSystem::Update(Frame& frame) {
  frame.Entities().ForEach<ModifierLock>(
      [&](EntityHandle entity, ModifierLock& lock) { ModifierUtils::UpdateLock(frame, entity, lock); });
}

void ModifiersSystemSignalsOnly::OnAdded(Frame& frame, EntityHandle, Modifiers* component) {
  ModifierUtils::Initialize(frame, *component);
}

void ModifiersSystemSignalsOnly::OnRemoved(Frame& frame, EntityHandle, Modifiers* component) {
  ModifierUtils::Deinitialize(frame, *component);
}

void ModifiersSystemSignalsOnly::OnRemoved(Frame& frame, EntityHandle entity, Buff*) {
  BuffUtils::Deinitialize(frame, entity, false);
}

void ModifiersSystemSignalsOnly::OnDeath(Frame& frame, EntityHandle entity, EntityHandle) {
  ModifierUtils::OnDeath(frame, entity);
}

// Reaching the end of the path is handled exactly like a death, so a change to
// ModifierUtils::OnDeath affects both.
void ModifiersSystemSignalsOnly::OnPathCompleted(Frame& frame, EntityHandle entity) { ModifierUtils::OnDeath(frame, entity); }

void ModifiersSystemSignalsOnly::OnSpawn(Frame& frame, EntityHandle entity) {
  // Spawning switches the component back on, whatever disabled it earlier; a unit without
  // modifiers is left alone.
  if (Modifiers* modifiers = frame.Entities().TryGet<Modifiers>(entity)) modifiers->IsDisabled = false;
}

void ModifiersSystemSignalsOnly::OnPendingDamageAdded(Frame& frame, HealthData healthData) {
  // The target can be unset or already gone when the signal arrives, so both are checked before
  // its modifiers are asked.
  if (healthData.Target.IsValid() && frame.Entities().Exists(healthData.Target)) {
    ModifierUtils::OnPendingDamageAdded(frame, healthData.Target, healthData);
  }
}

void ModifiersSystemSignalsOnly::OnGameplayStateChanged(Frame& frame, EGameplayState newState) {
  if (newState != EGameplayState::MatchEnd) return;
  frame.Entities().ForEach<Modifiers>([&](EntityHandle entity, Modifiers&) { ModifierUtils::RemoveAll(frame, entity); });
}

void AddBuffSystems(SystemMakers& makers) {
  AddSystemMakers(makers, {
      {"ModifiersSystem", &MakeSystem<ModifiersSystem>},
      {"ModifierLockSystem", &MakeSystem<ModifierLockSystem>},
      {"ModifiersSystemSignalsOnly", &MakeSystem<ModifiersSystemSignalsOnly>},
  });
}

namespace {

// The entities of a list handle, copied first: the calls on them may change the heap.
GatheredEntities EntitiesOf(Frame& frame, lockstep::ListPtr<EntityHandle> list) {
  GatheredEntities entities;
  lockstep::FrameList<EntityHandle> resolved;
  // An unset handle and one that no longer resolves both give an empty result, so callers can loop
  // without a check of their own.
  if (list.Handle == 0 || !frame.Heap().TryResolve(list, resolved)) return entities;
  for (std::int32_t i = 0; i < resolved.Count(); ++i) entities.push_back(resolved[i]);
  return entities;
}

}  // namespace

namespace UnitCombat {

// A unit's event action that takes back what it inflicted: every modifier it applied, on every
// unit of the match.
void RemoveInflictedModifiers(Frame& frame, EntityHandle source) {
  // The carriers are gathered first, so the loop walks a fixed list and not the component store
  // that the removals work on.
  const GatheredEntities carriers = EntitiesWith<Modifiers>(frame.Entities());
  for (const EntityHandle entity : carriers) ModifierUtils::RemoveModifierByOwner(frame, entity, source);
}

// A unit's event action that shows its views: at its attach point when it is animated, else on
// the unit itself.
void SpawnUnitVfx(Frame& frame, EntityHandle source, const UnitAbility_SpawnVFX& action) {
  auto& store = frame.Entities();
  if (!store.Has<Animator>(source)) {
    VisualEffectUtils::SpawnVisualEffects(frame, action.VisualEffects, {.source = source, .target = source});
    return;
  }
  // Without a transform the base stays at the origin, and without attach points no offset is
  // added. A unit at (2, 3, 0) with an offset of (0, 0, 1) shows its views at (2, 3, 1).
  lockstep::FixedVector3 position{};
  if (const VeyTransform* transform = store.TryGet<VeyTransform>(source)) position = transform->Position;
  if (const AttachPoints* points = store.TryGet<AttachPoints>(source)) position = position + points->GetOffset(action.AttachPoint);
  VisualEffectUtils::SpawnVisualEffects(frame, action.VisualEffects, {.source = source, .at = position, .target = source});
}

// A unit that disappears hides its modifiers' views with it, and shows them when it reappears.
void SetModifierEffectsEnabled(Frame& frame, EntityHandle entity, bool enabled) {
  const auto* modifiers = frame.Entities().TryGet<Modifiers>(entity);
  if (modifiers == nullptr) return;
  // Two levels are walked: each modifier is an entity with a Buff, and each Buff lists its effect
  // entities. Entries that lack the expected component are skipped, so a partly removed modifier
  // does no harm here.
  for (const auto modifier : EntitiesOf(frame, modifiers->ModifierList)) {
    const auto* buff = frame.Entities().TryGet<Buff>(modifier);
    if (buff == nullptr) continue;
    for (const auto effect : EntitiesOf(frame, buff->VisualEffects)) {
      if (auto* animator = frame.Entities().TryGet<Animator>(effect)) enabled ? animator->Enable() : animator->Disable();
    }
  }
}

bool LoopedVisualEffectFadeOut(Frame& frame, EntityHandle entity, lockstep::FixedPoint& fadeOut) {
  const VisualEffect* effect = frame.Entities().TryGet<VisualEffect>(entity);
  if (effect == nullptr || !effect->IsLooped) return false;
  // Written only on success; when the result is false the caller's value is unchanged.
  fadeOut = effect->settings.LoopSettings.FadeOut;
  return true;
}

}  // namespace UnitCombat

}  // namespace sim
