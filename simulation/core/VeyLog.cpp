#include "simulation/core/VeyLog.h"

#include <string>

#include "platform/lockstep/Log.h"

namespace sim {

void VeyLog::InvalidCommand(std::string_view message) {
  std::string text = "INVALID COMMAND - ";
  text += message;
  lockstep::Log::Error(text);
}

void VeyLog::AI(std::string_view) {}

}  // namespace sim
