#pragma once

// The game's signals: synchronous calls from the code that raises them to every system that
// implements the signal's interface and is enabled in the system hierarchy, in system-list order.

#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/lockstep/Systems.h"
#include "simulation/core/GeneratedRecords.h"
#include "simulation/core/GeneratedSignals.h"

namespace sim {

class Frame;

using lockstep::EntityHandle;
using lockstep::FixedPoint;
using lockstep::FixedVector2;
using lockstep::PlayerIndex;

// The signal interfaces (ISignal<Name>) and SignalInterfaces, their fixed order, are generated
// from simulation/core/schema/signals.schema.

// Component hooks, one interface instance per component kind.
template <typename T>
struct ISignalOnComponentAdded { virtual ~ISignalOnComponentAdded() = default; virtual void OnAdded(Frame& f, EntityHandle entity, T* component) = 0; };
template <typename T>
struct ISignalOnComponentRemoved { virtual ~ISignalOnComponentRemoved() = default; virtual void OnRemoved(Frame& f, EntityHandle entity, T* component) = 0; };

// A system that answers signal I, with its place in the system list.
template <typename I>
struct SignalHandler {
  I* Handler;
  std::int32_t SystemIndex;
};

// The per-signal handler arrays of one system list, built once and never changed.
class SignalHandlers {
 public:
  explicit SignalHandlers(const lockstep::SystemList<Frame>& systems) { Build(systems, std::make_index_sequence<Count>{}); }

  template <typename I>
  [[nodiscard]] const std::vector<SignalHandler<I>>& Of() const {
    return std::get<std::vector<SignalHandler<I>>>(arrays_);
  }

  static constexpr std::size_t Count = std::tuple_size_v<SignalInterfaces>;

 private:
  template <typename T>
  struct ArraysOf;
  template <typename... I>
  struct ArraysOf<std::tuple<I...>> {
    using Type = std::tuple<std::vector<SignalHandler<I>>...>;
  };

  template <std::size_t... N>
  void Build(const lockstep::SystemList<Frame>& systems, std::index_sequence<N...>) {
    (BuildOne<std::tuple_element_t<N, SignalInterfaces>>(systems), ...);
  }

  template <typename I>
  void BuildOne(const lockstep::SystemList<Frame>& systems) {
    auto& array = std::get<std::vector<SignalHandler<I>>>(arrays_);
    for (std::size_t i = 0; i < systems.Count(); ++i) {
      auto& system = systems.At(static_cast<std::int32_t>(i));
      if (auto* handler = dynamic_cast<I*>(&system)) array.push_back({handler, system.RuntimeIndex()});
    }
  }

  typename ArraysOf<SignalInterfaces>::Type arrays_;
};

// Calls every handler of I that is enabled in the hierarchy at the moment of its call, in list
// order. Bits is read afresh for each handler, so a handler that disables a later system stops
// its call. Exceptions are not caught: one leaves the raise at once.
template <typename I, typename Bits, typename Call>
void RaiseSignal(const SignalHandlers& handlers, const lockstep::SystemList<Frame>& systems, const Bits& bits,
                 Call&& call) {
  for (const auto& entry : handlers.Of<I>()) {
    if (systems.IsEnabledInHierarchy(bits, entry.SystemIndex)) call(*entry.Handler);
  }
}

}  // namespace sim
