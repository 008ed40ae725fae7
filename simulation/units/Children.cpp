/*
 * Manages a parent's list of child entities, which lives in the frame heap and is reached through
 * a list pointer in the component. Initialize must run before children can be listed; the walks
 * treat an empty pointer as having no children. Destroying walks go from the last index down,
 * because destroying a child can shorten the list they are walking.
 */
#include "simulation/core/Extensions.h"
#include "simulation/core/Frame.h"
#include "simulation/units/EntityExtensions.h"
#include "simulation/units/GeneratedRecords.h"

namespace sim {

void RecordMethods<Children>::Initialize(Frame& frame) {
  Children& children = Self();
  if (children.List.IsNone()) children.List = frame.Heap().AllocateList<lockstep::EntityHandle>(ListCapacity);
}

void RecordMethods<Children>::SetAlpha(Frame& frame, lockstep::FixedPoint alpha) {
  if (Self().List.IsNone()) return;
  auto list = frame.Heap().ResolveList(Self().List);
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    if (Animator* animator = frame.Entities().TryGet<Animator>(list[i])) animator->Alpha = alpha;
  }
}

void RecordMethods<Children>::DestroyChildrenNonDynamic(Frame& frame) {
  const lockstep::ListPtr<lockstep::EntityHandle> ptr = Self().List;
  if (ptr.IsNone()) return;
  auto& store = frame.Entities();
  auto list = frame.Heap().ResolveList(ptr);
  for (std::int32_t i = list.Count() - 1; i >= 0; --i) {
    // Destroying one child may take others out too. If the list shrinks from 5 entries to 2 at i =
    // 4, indexes 3 and 2 are skipped here.
    if (i >= list.Count()) continue;
    const lockstep::EntityHandle child = list[i];
    const Parent* link = store.TryGet<Parent>(child);
    // A child without a Parent component counts as non-dynamic and is destroyed.
    if (link != nullptr && link->IsDynamic) continue;
    const std::int32_t last = list.Count() - 1;
    // The element moved into slot i comes from a higher index, so the walk has already passed it
    // and kept it.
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
  // Clears the handle so that no later walk resolves the freed list.
  Self().List.Handle = 0;
}

}  // namespace sim
