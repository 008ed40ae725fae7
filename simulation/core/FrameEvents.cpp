/*
 * Checks the id's range first, because the lookup then uses the id unchecked as a direct index
 * into EventKinds.
 */
#include "simulation/core/FrameEvents.h"

#include <stdexcept>
#include <string>

namespace sim::events {

const lockstep::EventKindInfo& GetEventType(std::int32_t eventID) {
  if (eventID < 0 || eventID >= static_cast<std::int32_t>(EventKindCount)) {
    throw std::out_of_range("eventID: no event kind has id " + std::to_string(eventID));
  }
  return EventKinds[eventID];
}

}  // namespace sim::events
