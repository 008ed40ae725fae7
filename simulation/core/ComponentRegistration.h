#pragma once

#include <cstdint>
#include <type_traits>

#include "platform/lockstep/ComponentStore.h"
#include "simulation/core/GeneratedRecords.h"

// Every generated component's type id is its registration position; the framework registers no
// kinds of its own before them, so ids run 0 to 95.
template <typename T>
  requires requires { T::ComponentPosition; }
struct lockstep::ComponentTypeId<T> {
  static constexpr std::int32_t Value = T::ComponentPosition - 1;
};

namespace sim {

class Frame;

// The registry of the game's 96 component kinds, each with its generated serialiser, its singleton
// flag and the frame's hook trampolines. Built once per process; concurrent first calls wait for
// the one that builds it.
[[nodiscard]] const lockstep::ComponentRegistry& GameComponents();

template <typename T>
[[nodiscard]] constexpr std::int32_t TypeIdOf() {
  return lockstep::ComponentTypeId<T>::Value;
}

}  // namespace sim
