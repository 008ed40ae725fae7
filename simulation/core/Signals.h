#pragma once

// The game's signals: synchronous calls from the code that raises them to every system that
// implements the signal's interface and is enabled in the system hierarchy, in system-list order.

#include <array>
#include <cstddef>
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

// The per-signal handler arrays of one system list, filled once by the context and never changed.
// A signal is named here by its place in SignalInterfaces.
class SignalHandlers {
 public:
  template <typename I>
  [[nodiscard]] const std::vector<SignalHandler<I>>& Of() const {
    return std::get<std::vector<SignalHandler<I>>>(arrays_);
  }

  static constexpr std::size_t Count = std::tuple_size_v<SignalInterfaces>;

  // The system implements the signal's interface.
  [[nodiscard]] static bool Answers(std::size_t signal, lockstep::System<Frame>& system);
  // Appends a system that answers the signal to its handlers; the context adds them in list order.
  void Add(std::size_t signal, lockstep::System<Frame>& system);

 private:
  template <typename T>
  struct ArraysOf;
  template <typename... I>
  struct ArraysOf<std::tuple<I...>> {
    using Type = std::tuple<std::vector<SignalHandler<I>>...>;
  };

  template <std::size_t N>
  static bool AnswersOne(lockstep::System<Frame>& system) {
    return dynamic_cast<std::tuple_element_t<N, SignalInterfaces>*>(&system) != nullptr;
  }
  template <std::size_t N>
  static void AddOne(SignalHandlers& handlers, lockstep::System<Frame>& system) {
    std::get<N>(handlers.arrays_).push_back({dynamic_cast<std::tuple_element_t<N, SignalInterfaces>*>(&system), system.RuntimeIndex()});
  }
  using AnswerCalls = std::array<bool (*)(lockstep::System<Frame>&), Count>;
  using AddCalls = std::array<void (*)(SignalHandlers&, lockstep::System<Frame>&), Count>;
  template <std::size_t... N>
  static constexpr AnswerCalls AnswerCallsOf(std::index_sequence<N...>) {
    return {&AnswersOne<N>...};
  }
  template <std::size_t... N>
  static constexpr AddCalls AddCallsOf(std::index_sequence<N...>) {
    return {&AddOne<N>...};
  }

  typename ArraysOf<SignalInterfaces>::Type arrays_;
};

inline bool SignalHandlers::Answers(std::size_t signal, lockstep::System<Frame>& system) {
  static constexpr AnswerCalls calls = AnswerCallsOf(std::make_index_sequence<Count>{});
  return calls[signal](system);
}

inline void SignalHandlers::Add(std::size_t signal, lockstep::System<Frame>& system) {
  static constexpr AddCalls calls = AddCallsOf(std::make_index_sequence<Count>{});
  calls[signal](*this, system);
}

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
