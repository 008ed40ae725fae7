/*
 * Keeps the two ends of a parent/child link in step: the child's Parent record names the parent,
 * and the parent's Children list on the frame heap names the child. Initialize writes both ends,
 * Update uses the link to copy the parent's position to the child, and Deinitialize takes the
 * child out of the list. Deinitialize finds that list through ParentEntity, so the field must
 * still hold what Initialize stored.
 */
#include "platform/lockstep/Log.h"
#include "simulation/core/Frame.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void RecordMethods<Parent>::Initialize(Frame& frame, lockstep::EntityHandle parent, lockstep::EntityHandle child,
                                       EAttachPoint attachPoint, ChildLinkOptions options) {
  Parent& link = Self();
  link.ParentEntity = parent;
  link.AttachPoint = attachPoint;
  link.IsDynamic = options.isDynamic;
  link.PreventMovement = options.preventMovement;
  link.IgnoreParentAbilities = options.ignoreParentAbilities;
  auto& store = frame.Entities();
  const bool hadChildren = store.Has<Children>(parent);
  Children& children = store.AddOrGet<Children>(parent);
  // Runs for a Children added just now and for one whose list is None, so that ResolveList below
  // has a list to work on. An existing list keeps its entries.
  if (!hadChildren || children.List.IsNone()) children.Initialize(frame);
  frame.Heap().ResolveList(children.List).Add(child);
}

void RecordMethods<Parent>::Deinitialize(Frame& frame, lockstep::EntityHandle child) {
  auto& store = frame.Entities();
  // A child being destroyed still leaves its parent's list.
  if (!child.IsValid() || !(store.Exists(child) || store.IsBeingDestroyed(child))) {
    lockstep::Log::Error("Parent component Deinitialize: childEntity not valid or not existant. Possible Memory leak");
    return;
  }
  const lockstep::EntityHandle parent = Self().ParentEntity;
  if (!parent.IsValid() || !(store.Exists(parent) || store.IsBeingDestroyed(parent))) {
    lockstep::Log::Error("Parent component Deinitialize: ParentEntity not valid or not existant. Possible Memory leak");
    return;
  }
  const Children* children = store.TryGet<Children>(parent);
  // A parent that no longer has its Children or its list leaves nothing to undo, so this case ends
  // without a log entry.
  if (children == nullptr || children->List.IsNone()) return;
  auto list = frame.Heap().ResolveList(children->List);
  const std::int32_t index = list.IndexOf(child);
  if (index >= 0) list.RemoveAt(index);
}

void RecordMethods<Parent>::Update(Frame& frame, lockstep::EntityHandle child) {
  const Parent& link = Self();
  if (!HoldsChild(frame, child)) return;
  auto& store = frame.Entities();
  const VeyTransform* parentTransform = store.TryGet<VeyTransform>(link.ParentEntity);
  VeyTransform* childTransform = store.TryGet<VeyTransform>(child);
  // HoldsChild has already checked that both transforms exist, so the two pointers are used
  // without a null test.
  lockstep::FixedVector3 position = parentTransform->Position;
  // Without AttachPoints on the parent, the child sits at the parent's own position and keeps its
  // sorting order.
  if (const AttachPoints* points = store.TryGet<AttachPoints>(link.ParentEntity)) {
    position = position + points->GetOffset(link.AttachPoint);
    const lockstep::FixedPoint sortingOrder = points->GetSortingOrder(link.AttachPoint);
    if (Animator* animator = store.TryGet<Animator>(child)) animator->SortingOrder = sortingOrder;
    if (Particle* particle = store.TryGet<Particle>(child)) particle->SortingOrder = sortingOrder;
  }
  childTransform->Position = position;
}

bool RecordMethods<Parent>::HoldsChild(const Frame& frame, lockstep::EntityHandle child) const {
  const Parent& link = Self();
  const auto& store = frame.Entities();
  return link.ParentEntity.IsValid() && store.Exists(link.ParentEntity) && !link.PreventMovement &&
         store.Has<VeyTransform>(link.ParentEntity) && store.Has<VeyTransform>(child);
}

}  // namespace sim
