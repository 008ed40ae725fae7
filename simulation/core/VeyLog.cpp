/*
 * Rejected commands become engine error lines under a fixed prefix; bot messages are dropped.
 */
#include "simulation/core/VeyLog.h"

#include <string>

#include "platform/lockstep/Log.h"

namespace sim {

void VeyLog::InvalidCommand(std::string_view message) {
  lockstep::Log::Error("INVALID COMMAND - {0}", message);
}

void VeyLog::AI(std::string_view) {}

}  // namespace sim
