#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>

#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/FrameRandom.h"
#include "platform/lockstep/RecordSupport.h"
#include "simulation/core/Frame.h"

// Operations on frame-heap lists and dictionaries beyond the heap's own, applying the records' life
// cycle (Deinitialize frees a record's own lists, Duplicate copies them) to whole lists. Everything
// allocates from the frame's heap only. Handles other than 0 must name live containers: the heap's
// resolution throws std::invalid_argument otherwise.
namespace sim::FrameListExtensions {

// A record's life cycle is a member, or a free function of the record's layer where the record is
// held below the layer that owns its operations (found by argument-dependent lookup).
template <typename T>
concept DeinitializableMember = requires(T& element, Frame& frame) { element.Deinitialize(frame); };
template <typename T>
concept Deinitializable = DeinitializableMember<T> || requires(T& element, Frame& frame) { Deinitialize(element, frame); };

template <typename T>
concept DuplicableMember = requires(T& element, Frame& frame) {
  { element.Duplicate(frame) } -> std::convertible_to<T>;
};
template <typename T>
concept Duplicable = DuplicableMember<T> || requires(const T& element, Frame& frame) {
  { Duplicate(element, frame) } -> std::convertible_to<T>;
};

template <Deinitializable T>
void DeinitializeElement(T& element, Frame& frame) {
  if constexpr (DeinitializableMember<T>) {
    element.Deinitialize(frame);
  } else {
    Deinitialize(element, frame);
  }
}

template <Duplicable T>
[[nodiscard]] T DuplicateElement(T& element, Frame& frame) {
  if constexpr (DuplicableMember<T>) {
    return static_cast<T>(element.Duplicate(frame));
  } else {
    return static_cast<T>(Duplicate(static_cast<const T&>(element), frame));
  }
}

template <typename T>
[[nodiscard]] lockstep::FrameList<T> Resolve(lockstep::ListPtr<T> list, Frame& frame) {
  return frame.Heap().ResolveList(list);
}

template <typename K, typename V>
[[nodiscard]] lockstep::FrameDictionary<K, V> Resolve(lockstep::DictPtr<K, V> dictionary, Frame& frame) {
  return frame.Heap().ResolveDictionary(dictionary);
}

// Deinitializes every element, then frees the list; nothing for handle 0. The count is read again
// after each element, since an element may change the list. Elements are not written back: a copy
// holds the same handles as the stored element.
template <Deinitializable T>
void Deinitialize(lockstep::ListPtr<T> list, Frame& frame) {
  if (list.IsNone()) return;
  const lockstep::FrameList<T> view = frame.Heap().ResolveList(list);
  for (std::int32_t i = 0; i < view.Count(); ++i) {
    T element = view.Get(i);
    DeinitializeElement(element, frame);
  }
  frame.Heap().Free(list);
}

// A new list with the same values, allocated once with capacity count; handle 0 for handle 0.
template <typename T>
[[nodiscard]] lockstep::ListPtr<T> DuplicateList(lockstep::ListPtr<T> list, Frame& frame) {
  if (list.IsNone()) return lockstep::ListPtr<T>{lockstep::FrameHeap::None};
  const lockstep::FrameList<T> source = frame.Heap().ResolveList(list);
  const std::int32_t count = source.Count();
  const lockstep::ListPtr<T> copy = frame.Heap().AllocateList<T>(count);
  lockstep::FrameList<T> target = frame.Heap().ResolveList(copy);
  for (std::int32_t i = 0; i < count; ++i) target.Add(source.Get(i));
  return copy;
}

// Entity handles are plain values: a new list with the same handles.
[[nodiscard]] inline lockstep::ListPtr<lockstep::EntityHandle> Duplicate(lockstep::ListPtr<lockstep::EntityHandle> list,
                                                                         Frame& frame) {
  return DuplicateList(list, frame);
}

// A new list of the elements' own Duplicate(frame) copies, allocated once with capacity count;
// handle 0 for handle 0. The source is unchanged.
template <Duplicable T>
[[nodiscard]] lockstep::ListPtr<T> Duplicate(lockstep::ListPtr<T> list, Frame& frame) {
  if (list.IsNone()) return lockstep::ListPtr<T>{lockstep::FrameHeap::None};
  const lockstep::FrameList<T> source = frame.Heap().ResolveList(list);
  const std::int32_t count = source.Count();
  const lockstep::ListPtr<T> copy = frame.Heap().AllocateList<T>(count);
  lockstep::FrameList<T> target = frame.Heap().ResolveList(copy);
  for (std::int32_t i = 0; i < count; ++i) {
    T element = source.Get(i);
    target.Add(DuplicateElement(element, frame));
  }
  return copy;
}

// Removes count entries from index, the last one first. Does nothing unless index >= 0, count >= 0
// and index + count <= the list's count.
template <typename T>
void RemoveRange(lockstep::FrameList<T>& list, std::int32_t index, std::int32_t count) {
  if (index < 0 || count < 0 || std::int64_t{index} + count > list.Count()) return;
  for (std::int32_t i = index + count - 1; i >= index; --i) list.RemoveAt(i);
}

// A cyclic shuffle: every element leaves its place. A list of count c takes c - 1 draws with
// exclusive upper bounds c - 1 down to 1; fewer than two entries take none.
template <typename T>
void Shuffle(lockstep::FrameList<T>& list, lockstep::FrameRandom& generator) {
  std::int32_t n = list.Count();
  if (n < 2) return;
  do {
    --n;
    const std::int32_t k = generator.Next(0, n);
    const T atK = list.Get(k);
    list.Set(k, list.Get(n));
    list.Set(n, atK);
  } while (n > 1);
}

}  // namespace sim::FrameListExtensions
