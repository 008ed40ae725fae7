#pragma once

// An authored list whose element kind belongs to a layer above the one that holds it: a units
// record's targeting conditions, a unit's perks. The holder's layer sees the element only declared,
// so the list lives behind a pointer, and the operations that need the element (comparing,
// materialising) are taken where the list is first written, by code that sees the element and so
// links its layer.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/lockstep/FrameHeap.h"
#include "simulation/core/Frame.h"

namespace sim {

struct MaterializationContext;

template <typename T, typename Runtime>
class RaisedPrototypeList {
 public:
  RaisedPrototypeList() = default;

  [[nodiscard]] bool empty() const { return size() == 0; }
  [[nodiscard]] std::size_t size() const { return values_ ? sizes_(*values_) : 0; }

  // The elements; only where T is complete.
  [[nodiscard]] const std::vector<T>& Values() const {
    static const std::vector<T> none;
    return values_ ? *values_ : none;
  }
  // The elements to change; a list shared with a copy is copied first.
  std::vector<T>& Mutable() {
    if (!values_) {
      values_ = std::make_shared<std::vector<T>>();
    } else if (values_.use_count() > 1) {
      values_ = std::make_shared<std::vector<T>>(*values_);
    }
    sizes_ = &SizeOf;
    equal_ = &Equal;
    materialize_ = &MaterializeAll;
    return *values_;
  }
  RaisedPrototypeList& operator=(std::vector<T> values) {
    Mutable() = std::move(values);
    return *this;
  }

  friend bool operator==(const RaisedPrototypeList& a, const RaisedPrototypeList& b) {
    if (a.size() != b.size()) return false;
    return a.size() == 0 || a.values_ == b.values_ || a.equal_(*a.values_, *b.values_);
  }

  // Allocates the frame list of the materialised elements; an empty list leaves `result` as it is.
  void Materialize(Frame& frame, lockstep::ListPtr<Runtime>& result, MaterializationContext& context) const {
    if (empty()) return;
    materialize_(*values_, frame, result, context);
  }

 private:
  using List = std::vector<T>;
  static std::size_t SizeOf(const List& list) { return list.size(); }
  static bool Equal(const List& a, const List& b) { return a == b; }
  static void MaterializeAll(const List& list, Frame& frame, lockstep::ListPtr<Runtime>& result, MaterializationContext& context);

  std::shared_ptr<List> values_;
  std::size_t (*sizes_)(const List&) = nullptr;
  bool (*equal_)(const List&, const List&) = nullptr;
  void (*materialize_)(const List&, Frame&, lockstep::ListPtr<Runtime>&, MaterializationContext&) = nullptr;
};

template <typename T, typename Runtime>
void RaisedPrototypeList<T, Runtime>::MaterializeAll(const List& list, Frame& frame, lockstep::ListPtr<Runtime>& result,
                                                     MaterializationContext& context) {
  auto& heap = frame.Heap();
  const auto handle = heap.AllocateList<Runtime>(static_cast<std::int32_t>(list.size()));
  result = handle;
  for (const T& authored : list) {
    Runtime value{};
    authored.Materialize(frame, value, context);
    heap.ResolveList(handle).Add(value);
  }
}

}  // namespace sim
