#pragma once

// The simulation's event kinds and their raise operations. The records and the raisers
// (sim::events::Death, sim::events::TowerBuilt, ...) are generated from schema/events.schema;
// each raiser takes the session's lockstep::EventQueue, whether the frame is verified and its tick.

#include <cstdint>

#include "platform/lockstep/SimulationEvent.h"
#include "simulation/core/GeneratedRecords.h"

namespace sim::events {

// The kind of an event id. Throws std::out_of_range naming "eventID" outside 0..EventKindCount-1.
[[nodiscard]] const lockstep::EventKindInfo& GetEventType(std::int32_t eventID);

// -1 for every id: no event kind derives from another.
[[nodiscard]] constexpr std::int32_t GetParentEventID([[maybe_unused]] std::int32_t eventID) { return -1; }

}  // namespace sim::events
