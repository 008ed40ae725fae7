// The match runner: `battle play` and `battle verify`.

#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/battle/Cli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  battle::CommandLineEnvironment environment;
  environment.DefaultContentDir = BATTLE_CONTENT_DIR;
  // Progress is turned on only when standard error is a terminal, so a redirected run does not
  // switch it on.
  environment.Progress = isatty(STDERR_FILENO) != 0;
  return battle::RunCommandLine(args, environment, std::cout, std::cerr);
}
