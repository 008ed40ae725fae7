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

// The registry of the game's component kinds, built once per process from the installed table
// (ComponentTable.h): each kind with its generated serialiser, its singleton flag and the frame's
// hook trampolines, at its type id. Concurrent first calls wait for the one that builds it. Throws
// std::logic_error when no table was installed.
[[nodiscard]] const lockstep::ComponentRegistry& GameComponents();

template <typename T>
[[nodiscard]] constexpr std::int32_t TypeIdOf() {
  return lockstep::ComponentTypeId<T>::Value;
}

}  // namespace sim
