#pragma once

// The `battle` command line.

#include <ostream>
#include <string>
#include <vector>

namespace battle {

enum ExitStatus : int {
  ExitOk = 0,
  // verify: a tick's checksums differ between the ways of playing, or the peers never rolled back.
  ExitDiffers = 1,
  // Bad arguments, content, stage or script.
  ExitBadInput = 2,
  // The match did not end within the tick limit.
  ExitUnfinished = 3,
};

struct CommandLineEnvironment {
  std::string DefaultContentDir;
  // Show a progress line on `err` during long runs (a terminal).
  bool Progress = false;
};

// Runs `battle` with its arguments, the program name left out. Writes the report to `out` and
// problems and the simulation log's summary to `err`; returns the exit status.
int RunCommandLine(const std::vector<std::string>& args, const CommandLineEnvironment& environment, std::ostream& out,
                   std::ostream& err);

}  // namespace battle
