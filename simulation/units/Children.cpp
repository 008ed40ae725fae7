#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/core/GeneratedComponentKinds.h"
#include "simulation/core/Hooks.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/GeneratedAssets.h"
#include "simulation/units/UnitFactories.h"
#include "simulation/units/GeneratedRecords.h"
#include "simulation/units/UnitHooks.h"

namespace sim {

void RecordMethods<Children>::Initialize(Frame& frame) {
  Children& children = Self();
  if (children.List.IsNone()) children.List = frame.Heap().AllocateList<lockstep::EntityHandle>(ListCapacity);
}

void RecordMethods<Children>::Update(Frame& frame, lockstep::EntityHandle parent) {
  const Children& children = Self();
  if (children.List.IsNone()) return;
  auto& store = frame.Entities();
  const bool parentMoving = store.HasComponent(ComponentIds::Movement, parent) &&
                            RequireHook(InstalledUnitHooks().IsMoving, "UnitHooks::IsMoving")(frame, parent);
  const lockstep::FixedVector3 facing = EntityExtensions::Direction(parent, frame);
  auto list = frame.Heap().ResolveList(children.List);
  for (std::int32_t i = list.Count() - 1; i >= 0; --i) {
    const lockstep::EntityHandle child = list[i];
    const Unit* childUnit = store.TryGet<Unit>(child);
    Unit* parentUnit = store.TryGet<Unit>(parent);
    if (childUnit != nullptr && parentUnit != nullptr && !store.HasComponent(ComponentIds::TowerBarrack, parent)) {
      parentUnit->MainRange = childUnit->MainRange;
    }
    // A walking parent turns its children with it, except a child unit busy with a behaviour.
    if (parentMoving && (childUnit == nullptr || !childUnit->IsRunningBehavior())) {
      EntityExtensions::SetDirection(child, frame, facing);
    }
  }
}

void RecordMethods<Children>::OnUnitUpgrade(Frame& frame, lockstep::EntityHandle entity,
                                            const UpgradeUnitSettings& upgradeSettings) {
  const Unit* unit = frame.Entities().TryGet<Unit>(entity);
  if (upgradeSettings.Children.empty() || unit == nullptr) return;
  const std::uint8_t level = unit->Level;
  const std::uint8_t upgradeLevel = unit->UpgradeLevel;
  ::sim::DestroyChildrenNonDynamic(frame, entity);
  CreateChildren(frame, entity, upgradeSettings.Children, EntityExtensions::Owner(entity, frame), level, upgradeLevel);
}

void RecordMethods<Children>::OnTowerSkillPurchased(Frame& frame, lockstep::EntityHandle tower, std::int32_t skillIndex) {
  auto& store = frame.Entities();
  const Unit* unit = store.TryGet<Unit>(tower);
  if (!store.HasComponent(ComponentIds::Tower, tower) || unit == nullptr) return;
  const std::vector<ChildrenSettings>* children =
      RequireHook(InstalledUnitHooks().TowerSkillChildren, "UnitHooks::TowerSkillChildren")(frame, tower, skillIndex);
  if (children == nullptr || children->empty()) return;
  CreateChildren(frame, tower, *children, EntityExtensions::Owner(tower, frame), unit->Level, unit->UpgradeLevel);
}

void RecordMethods<Children>::SetAlpha(Frame& frame, lockstep::FixedPoint alpha) {
  if (Self().List.IsNone()) return;
  auto list = frame.Heap().ResolveList(Self().List);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    if (Animator* animator = frame.Entities().TryGet<Animator>(list[i])) animator->Alpha = alpha;
  }
}

void RecordMethods<Children>::OnParentDeath(Frame& frame) {
  if (Self().List.IsNone()) return;
  auto list = frame.Heap().ResolveList(Self().List);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    const lockstep::EntityHandle child = list[i];
    if (frame.Entities().Has<Unit>(child)) Unit::PlayDeathAnimationOrDestroy(frame, child);
    lockstep::FixedPoint fadeOut;
    if (frame.Entities().HasComponent(ComponentIds::VisualEffect, child) &&
        RequireHook(InstalledUnitHooks().LoopedVisualEffectFadeOut, "UnitHooks::LoopedVisualEffectFadeOut")(frame, child, fadeOut)) {
      EndLoopedEffect(frame, child, fadeOut);
    }
    // Ending a child may take it, and others, out of the list.
    if (!frame.Heap().TryResolve(Self().List, list)) return;
  }
}

// A looped effect on a dying parent: its lifetime ends now, or its exit plays, or a particle
// detaches and fades out on its own, or it ends at once.
void RecordMethods<Children>::EndLoopedEffect(Frame& frame, lockstep::EntityHandle child, lockstep::FixedPoint fadeOut) {
  auto& store = frame.Entities();
  if (TimeToLive* ttl = store.TryGet<TimeToLive>(child)) {
    ttl->ElapsedTime = ttl->TargetTime;
    return;
  }
  if (const Animator* animator = store.TryGet<Animator>(child)) {
    if (animator->HasAnimation(frame, ANIMATION_NAME_ENUM::END1)) {
      RequireHook(InstalledUnitHooks().PlayVisualEffectExit, "UnitHooks::PlayVisualEffectExit")(frame, child);
    }
    return;
  }
  if (store.Has<Particle>(child)) {
    store.AddOrGet<TimeToLive>(child).Initialize(fadeOut, lockstep::FixedPoint::Zero(), true);
    if (Particle* still = store.TryGet<Particle>(child)) still->IsDisabled = true;
    if (store.Has<Parent>(child)) store.Remove<Parent>(child);
    return;
  }
  EntityExtensions::KillOrDestroy(child, frame);
}

void RecordMethods<Children>::DestroyChildrenNonDynamic(Frame& frame) {
  const lockstep::ListPtr<lockstep::EntityHandle> ptr = Self().List;
  if (ptr.IsNone()) return;
  auto& store = frame.Entities();
  auto list = frame.Heap().ResolveList(ptr);
  for (std::int32_t i = list.Count() - 1; i >= 0; --i) {
    if (i >= list.Count()) continue;
    const lockstep::EntityHandle child = list[i];
    const Parent* link = store.TryGet<Parent>(child);
    if (link != nullptr && link->IsDynamic) continue;
    const std::int32_t last = list.Count() - 1;
    if (i != last) list.Set(i, list[last]);
    list.RemoveAt(last);
    store.DestroyInstantly(child);
  }
}

void RecordMethods<Children>::DestroyAll(Frame& frame) {
  const lockstep::ListPtr<lockstep::EntityHandle> ptr = Self().List;
  if (ptr.IsNone()) return;
  auto list = frame.Heap().ResolveList(ptr);
  // A destroyed child's Parent removal takes it out of this list while this component is attached.
  for (std::int32_t i = list.Count() - 1; i >= 0; --i) {
    if (i < list.Count()) frame.Entities().DestroyInstantly(list[i]);
  }
  list.Clear();
}

void RecordMethods<Children>::Deinitalize(Frame& frame) {
  DestroyAll(frame);
  frame.Heap().Free(Self().List);
  Self().List.Handle = 0;
}

}  // namespace sim
