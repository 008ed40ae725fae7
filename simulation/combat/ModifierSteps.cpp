/*
 * Carries out the steps of an ability that show effects, put modifiers on targets or take them
 * off, and keep markers on the units being aimed at. Lists from the frame heap are copied into
 * vectors before effects or modifiers are touched, since those calls may move the storage. The
 * marker functions share the ability's AimVfxList: UpdateAimMarkers brings it in line with the
 * current targets, DestroyAim ends the markers of one target and DestroyAimMarkers ends all of
 * them. A marker's target is not stored beside it but read from its Parent component.
 */
#include "simulation/combat/ModifierSteps.h"

#include <vector>

#include "simulation/combat/Modifiers.h"
#include "simulation/combat/VisualEffects.h"
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/combat/GeneratedRecords.h"

namespace sim::ModifierSteps {

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector3;
using lockstep::FrameList;
using lockstep::ListPtr;

namespace {

// Tests the handle before asking the store, so None is answered without a lookup.
bool Exists(Frame& frame, EntityHandle entity) { return entity.IsValid() && frame.Entities().Exists(entity); }

// An entity that is gone or has no transform gives the zero vector, which callers cannot tell from
// a real position at the origin.
FixedVector3 PositionOf(Frame& frame, EntityHandle entity) {
  const VeyTransform* transform = Exists(frame, entity) ? frame.Entities().TryGet<VeyTransform>(entity) : nullptr;
  return transform != nullptr ? transform->Position : FixedVector3{};
}

// An unset or unresolvable list gives an empty vector, which SpawnVfx takes to mean that the
// ability has no animators. Targets below follows the same rule.
std::vector<EntityHandle> Animators(Frame& frame, const UnitBehavior_Ability& ability) {
  std::vector<EntityHandle> animators;
  FrameList<EntityHandle> list;
  if (ability.CurrentAnimators.IsNone() || !frame.Heap().TryResolve(ability.CurrentAnimators, list)) return animators;
  for (std::int32_t i = 0; i < list.Count(); ++i) animators.push_back(list.Get(i));
  return animators;
}

std::vector<TargetPosition> Targets(Frame& frame, ListPtr<TargetPosition> targets) {
  std::vector<TargetPosition> positions;
  FrameList<TargetPosition> list;
  if (targets.IsNone() || !frame.Heap().TryResolve(targets, list)) return positions;
  for (std::int32_t i = 0; i < list.Count(); ++i) positions.push_back(list.Get(i));
  return positions;
}

void Spawn(Frame& frame, ListPtr<VisualEffectSettings> views, FixedVector3 at, EntityHandle target, EntityHandle source,
           FixedVector3 direction) {
  VisualEffectUtils::SpawnVisualEffects(frame, views,
                                        {.source = source, .at = at, .target = target, .direction = direction});
}

}  // namespace

// The step's Position chooses where effects appear: on each target, on the ability's animators
// with an attach offset, or on the animators without one. Any other value spawns nothing.
void SpawnVfx(Frame& frame, EntityHandle source, const AbilityBehavior_SpawnVfx& step,
              const UnitBehavior_Ability& sourceAbility, ListPtr<TargetPosition> targets) {
  // Copies: spawning may grow the heap and the store.
  const std::vector<EntityHandle> animators = Animators(frame, sourceAbility);
  const std::vector<TargetPosition> aims = Targets(frame, targets);
  // Direction from a point to the current target, used when the effect sits on the attacker's
  // side. From (1, 2, 0) to a target last known at (5, 2, 0) it is (4, 0, 0). It is zero when the
  // step does not rotate or CurrentTargetIndex is past the last target.
  const auto facing = [&](FixedVector3 from) {
    if (!step.RotateToDirection || aims.size() <= sourceAbility.CurrentTargetIndex) return FixedVector3{};
    return aims[sourceAbility.CurrentTargetIndex].LastKnownPosition - from;
  };
  switch (step.Position) {
    case EPlayAnimationPositionType::Target: {
      // Directions start from the animator now in turn, or from the source when there is none or
      // the index is past the end.
      const bool aimer = !sourceAbility.CurrentAnimators.IsNone() && sourceAbility.CurrentAnimatorIndex < animators.size();
      const FixedVector3 from = PositionOf(frame, aimer ? animators[sourceAbility.CurrentAnimatorIndex] : source);
      for (const TargetPosition& aim : aims) {
        const FixedVector3 direction = step.RotateToDirection ? aim.LastKnownPosition - from : FixedVector3{};
        // For a target that no longer exists, the stored aim is passed along, so its last known
        // position is still available to the spawn. A living target gets an empty one and is given
        // by its handle.
        const bool gone = !Exists(frame, aim.Target);
        VisualEffectUtils::SpawnVisualEffects(frame, step.VisualEffects,
                                              {.source = source,
                                               .target = aim.Target,
                                               .direction = direction,
                                               .targetPosition = gone ? aim : TargetPosition{}});
      }
      return;
    }
    case EPlayAnimationPositionType::Source:
      if (animators.empty()) {
        VisualEffectUtils::SpawnVisualEffects(frame, step.VisualEffects, {.source = source, .target = source});
        return;
      }
      for (const EntityHandle animator : animators) {
        FixedVector3 at = PositionOf(frame, animator);
        if (const AttachPoints* points = Exists(frame, animator) ? frame.Entities().TryGet<AttachPoints>(animator) : nullptr) {
          at = at + points->GetOffset(step.VFXAttachPoint);
        }
        Spawn(frame, step.VisualEffects, at, animator, source, facing(at));
      }
      return;
    // Here the animator is both the target and the source of the effect, where the Source case
    // keeps the ability's owner as source.
    case EPlayAnimationPositionType::Children:
      for (const EntityHandle animator : animators) {
        const FixedVector3 at = PositionOf(frame, animator);
        Spawn(frame, step.VisualEffects, at, animator, animator, facing(at));
      }
      return;
    default: return;
  }
}

// Targets that are bare positions, no longer valid, about to be destroyed, or without enabled
// Modifiers are passed over, and the rest are still marked. The modifier is added under the owner
// of the source, not of the target.
void MarkWithModifier(Frame& frame, EntityHandle source, const AbilityBehavior_MarkWithModifier& step,
                      ListPtr<TargetPosition> targets) {
  auto& store = frame.Entities();
  for (const TargetPosition& aim : Targets(frame, targets)) {
    if (aim.Type != TargetPositionType::Entity || !IsValid(aim, frame)) continue;
    const EntityHandle target = aim.Target;
    if (!Exists(frame, target) || store.IsDestroyPending(target)) continue;
    const Modifiers* modifiers = store.TryGet<Modifiers>(target);
    if (modifiers == nullptr || modifiers->IsDisabled) continue;
    ModifierUtils::AddModifier(frame, source, target, step.ModifierId, step.Behaviors, {}, {}, {}, ModifierTappableSettings{},
                               EntityExtensions::Owner(source, frame), ModifierFlags{});
  }
}

// Reaches every entity with Modifiers, whoever marked it. The carriers are collected first because
// removing a modifier inside ForEach could change the storage being walked.
void RemoveModifier(Frame& frame, const AbilityBehavior_RemoveModifier& step) {
  std::vector<EntityHandle> carriers;
  frame.Entities().ForEach<Modifiers>([&](EntityHandle entity, Modifiers&) { carriers.push_back(entity); });
  for (const EntityHandle entity : carriers) ModifierUtils::RemoveModifierByID(frame, entity, step.ModifierId);
}

// Works in two passes: the first ends markers whose target is gone or no longer aimed at and notes
// the targets still covered, the second spawns markers for the uncovered ones. An ability without
// AimEffects is left alone.
void UpdateAimMarkers(Frame& frame, UnitBehavior_Ability& ability, EntityHandle entity) {
  if (ability.AimEffects.IsNone()) return;
  auto& heap = frame.Heap();
  auto& store = frame.Entities();
  if (ability.AimVfxList.IsNone()) ability.AimVfxList = heap.AllocateList<EntityHandle>(8);
  if (ability.AimTargetList.IsNone()) ability.AimTargetList = heap.AllocateList<EntityHandle>(8);
  // This list is rebuilt on each call; it holds only the targets that keep a marker from before.
  heap.ResolveList(ability.AimTargetList).Clear();
  const std::vector<TargetPosition> aims = Targets(frame, ability.Targets);
  const auto aimed = [&](EntityHandle target) {
    for (const TargetPosition& aim : aims) {
      if (aim.Target == target) return true;
    }
    return false;
  };
  // Walking backwards suits the removal below, which moves the last entry into the freed slot.
  // With four markers and slot 1 removed, the entry from slot 3 lands in slot 1 and has already
  // been checked.
  for (std::int32_t i = heap.ResolveList(ability.AimVfxList).Count() - 1; i >= 0; --i) {
    FrameList<EntityHandle> markers = heap.ResolveList(ability.AimVfxList);
    if (i >= markers.Count()) continue;
    const EntityHandle marker = markers.Get(i);
    const bool live = Exists(frame, marker) && !store.IsDestroyPending(marker);
    const Parent* link = live ? store.TryGet<Parent>(marker) : nullptr;
    const EntityHandle target = link != nullptr ? link->ParentEntity : EntityHandle::None;
    if (live && Exists(frame, target) && !store.IsDestroyPending(target) && aimed(target)) {
      heap.ResolveList(ability.AimTargetList).Add(target);
      continue;
    }
    if (live) VisualEffectUtils::DestroyVisualEffect(frame, marker);
    // Resolved again because ending the marker may have moved the list.
    markers = heap.ResolveList(ability.AimVfxList);
    const std::int32_t last = markers.Count() - 1;
    if (i != last) markers.Set(i, markers.Get(last));
    markers.RemoveAt(last);
  }
  // New markers start at CurrentTargetIndex: with index 1 and targets A, B and C, only B and C can
  // get one. The first pass compares with all targets, so an existing marker on A stays.
  for (std::size_t i = ability.CurrentTargetIndex; i < aims.size(); ++i) {
    if (heap.ResolveList(ability.AimTargetList).Contains(aims[i].Target)) continue;
    ability.TempAimVfxList = VisualEffectUtils::SpawnVisualEffects(
        frame, ability.AimEffects,
        {.source = entity, .at = aims[i].LastKnownPosition, .target = aims[i].Target, .keepList = true});
    FrameList<EntityHandle> spawned;
    if (heap.TryResolve(ability.TempAimVfxList, spawned)) {
      for (std::int32_t k = 0; k < spawned.Count(); ++k) heap.ResolveList(ability.AimVfxList).Add(spawned.Get(k));
      // keepList leaves the spawned list to this function. Its entries are moved to AimVfxList,
      // the list is freed, and the handle is then zeroed so that it does not point at freed
      // memory.
      heap.Free(ability.TempAimVfxList);
    }
    ability.TempAimVfxList.Handle = 0;
  }
}

void DestroyAimMarkers(Frame& frame, UnitBehavior_Ability& ability) {
  FrameList<EntityHandle> markers;
  if (!ability.AimVfxList.IsNone() && frame.Heap().TryResolve(ability.AimVfxList, markers)) {
    for (std::int32_t i = 0; i < markers.Count(); ++i) {
      const EntityHandle marker = markers.Get(i);
      if (Exists(frame, marker) && !frame.Entities().IsDestroyPending(marker)) VisualEffectUtils::DestroyVisualEffect(frame, marker);
      // Ending a marker may move the list, so the view is renewed before the next entry is read.
      if (!frame.Heap().TryResolve(ability.AimVfxList, markers)) return;
    }
    // Only the entries go; the list stays allocated for UpdateAimMarkers to fill again.
    markers.Clear();
  }
}

void DestroyAim(Frame& frame, UnitBehavior_Ability& ability, EntityHandle target) {
  auto& heap = frame.Heap();
  auto& store = frame.Entities();
  FrameList<EntityHandle> markers;
  if (ability.AimVfxList.IsNone() || !heap.TryResolve(ability.AimVfxList, markers)) return;
  for (std::int32_t i = markers.Count() - 1; i >= 0; --i) {
    // Ending a marker may move the list: it is resolved again for each entry.
    if (!heap.TryResolve(ability.AimVfxList, markers)) return;
    if (i >= markers.Count()) continue;
    const EntityHandle marker = markers.Get(i);
    if (!Exists(frame, marker)) continue;
    const Parent* link = store.TryGet<Parent>(marker);
    // A marker without a Parent counts as aimed at None, so calling this with None ends exactly
    // those.
    if ((link != nullptr ? link->ParentEntity : EntityHandle::None) != target) continue;
    // A marker already on its way out is not ended twice, but its entry is still dropped from the
    // list.
    if (!store.IsDestroyPending(marker)) VisualEffectUtils::DestroyVisualEffect(frame, marker);
    markers = heap.ResolveList(ability.AimVfxList);
    const std::int32_t last = markers.Count() - 1;
    if (i != last) markers.Set(i, markers.Get(last));
    markers.RemoveAt(last);
  }
}

}  // namespace sim::ModifierSteps
