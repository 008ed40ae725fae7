#pragma once

#include <cstdint>
#include <type_traits>

namespace lockstep {

// Header of every event record: the tick the event was raised at, stamped when it is queued.
// Event records derive from it, carry only values and change nothing in the frame.
struct SimulationEvent {
  std::int32_t Tick;
};

static_assert(sizeof(SimulationEvent) == 4 && std::is_trivially_copyable_v<SimulationEvent>);

// What the event queue knows of an event kind. Kind ids run 0..N-1 in a kind table.
struct EventKindInfo {
  const char* Name;
  std::int32_t Id;
  // Synced kinds are queued on verified frames only; unsynced ones on predicted frames too.
  bool Synced;
  std::int32_t Seed;
  // sizeof the record, header included.
  std::int32_t Size;
};

// The record as kind E, or nullptr when kindId names another kind.
template <typename E>
[[nodiscard]] const E* EventAs(std::int32_t kindId, const SimulationEvent& event) {
  return kindId == E::Id ? static_cast<const E*>(&event) : nullptr;
}

}  // namespace lockstep
