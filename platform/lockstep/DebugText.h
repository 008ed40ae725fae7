#pragma once

// The debug text of frame state: every value as a line "Path = value", fields by name, for desync
// reports. The records' DebugFields and the enumerations' DebugValue are generated from the schema;
// this header holds the framework's value types, the frame-heap collections and the writer.
//
// Text only: nothing here runs inside a tick, so it may format freely.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "platform/lockstep/AssetId.h"
#include "platform/lockstep/EntityHandle.h"
#include "platform/lockstep/FixedPoint.h"
#include "platform/lockstep/FixedQuaternion.h"
#include "platform/lockstep/FixedVector.h"
#include "platform/lockstep/FrameBool.h"
#include "platform/lockstep/FrameHeap.h"
#include "platform/lockstep/FrameRandom.h"
#include "platform/lockstep/PlayerIndex.h"
#include "platform/lockstep/RecordSupport.h"

namespace lockstep {

// Collects the lines of one value or record. Nested records add their field name and a dot to the
// path; list elements add "[i]". With a heap, frame-heap lists and dictionaries are written with
// their elements; without one, only their handles.
class DebugTextWriter {
 public:
  struct Line {
    std::string Path;
    std::string Value;
  };

  explicit DebugTextWriter(const FrameHeap* heap = nullptr) : heap_(heap) {}

  // A line at the current path joined with `name` (an empty name writes the current path itself).
  void Write(std::string_view name, std::string value);
  void Enter(std::string_view name);
  void Leave();

  [[nodiscard]] const FrameHeap* Heap() const { return heap_; }
  [[nodiscard]] const std::vector<Line>& Lines() const { return lines_; }
  [[nodiscard]] std::vector<Line> TakeLines() { return std::move(lines_); }

 private:
  [[nodiscard]] std::string PathOf(std::string_view name) const;

  const FrameHeap* heap_;
  std::string prefix_;
  std::vector<std::size_t> marks_;
  std::vector<Line> lines_;
};

// "Name[3]"
[[nodiscard]] std::string DebugIndex(std::string_view name, std::size_t index);

template <std::integral T>
[[nodiscard]] std::string DebugValue(T value) {
  // Bytes print as numbers, not characters.
  if constexpr (sizeof(T) == 1) return std::to_string(static_cast<int>(value));
  return std::to_string(value);
}
[[nodiscard]] std::string DebugValue(FixedPoint value);
[[nodiscard]] std::string DebugValue(FrameBool value);
[[nodiscard]] std::string DebugValue(PlayerIndex value);
[[nodiscard]] std::string DebugValue(EntityHandle value);
[[nodiscard]] std::string DebugValue(AssetId value);
[[nodiscard]] std::string DebugValue(EntityPrototypeRef value);
[[nodiscard]] std::string DebugValue(const FixedVector2& value);
[[nodiscard]] std::string DebugValue(const FixedVector3& value);
[[nodiscard]] std::string DebugValue(const FixedQuaternion& value);
[[nodiscard]] std::string DebugValue(const FrameRandom& value);
[[nodiscard]] std::string DebugWords(const std::uint64_t* words, int count);
template <int Words>
[[nodiscard]] std::string DebugValue(const FrameworkWords<Words>& value) {
  return DebugWords(value.Words_, Words);
}

// One value under `name`: a line for a plain value, the fields of a record below it.
template <typename T>
void DebugWrite(DebugTextWriter& w, std::string_view name, const T& value) {
  if constexpr (requires { DebugValue(value); }) {
    w.Write(name, DebugValue(value));
  } else {
    w.Enter(name);
    DebugFields(value, w);
    w.Leave();
  }
}

// The handle and count, then each element as name[i]. An unresolved handle is written as such: a
// frame whose record names a freed list differs from one that does not.
template <typename T>
void DebugWrite(DebugTextWriter& w, std::string_view name, ListPtr<T> list) {
  if (list.Handle == 0) {
    w.Write(name, "none");
    return;
  }
  FrameList<T> view;
  if (w.Heap() == nullptr || !const_cast<FrameHeap*>(w.Heap())->TryResolve(list, view)) {
    w.Write(name, fmt::format("list {} (unresolved)", list.Handle));
    return;
  }
  const std::int32_t count = view.Count();
  w.Write(name, fmt::format("list {}, {} elements", list.Handle, count));
  for (std::int32_t i = 0; i < count; ++i) DebugWrite(w, DebugIndex(name, static_cast<std::size_t>(i)), view.Get(i));
}

// Entries in insertion order as name[i].Key and name[i].Value.
template <typename K, typename V>
void DebugWrite(DebugTextWriter& w, std::string_view name, DictPtr<K, V> dict) {
  if (dict.Handle == 0) {
    w.Write(name, "none");
    return;
  }
  FrameDictionary<K, V> view;
  if (w.Heap() == nullptr || !const_cast<FrameHeap*>(w.Heap())->TryResolve(dict, view)) {
    w.Write(name, fmt::format("dictionary {} (unresolved)", dict.Handle));
    return;
  }
  const std::int32_t count = view.Count();
  w.Write(name, fmt::format("dictionary {}, {} entries", dict.Handle, count));
  for (std::int32_t i = 0; i < count; ++i) {
    const auto entry = view.EntryAt(i);
    const std::string at = DebugIndex(name, static_cast<std::size_t>(i));
    w.Enter(at);
    DebugWrite(w, "Key", entry.Key);
    DebugWrite(w, "Value", entry.Value);
    w.Leave();
  }
}

}  // namespace lockstep
