#pragma once

#include <string_view>

namespace sim {

// The simulation's log of rejected commands and the bot's log hook.
class VeyLog {
 public:
  // One error line: "INVALID COMMAND - " followed by message, taken verbatim.
  static void InvalidCommand(std::string_view message);
  // The bot's log line: discarded.
  static void AI(std::string_view message);
};

}  // namespace sim
