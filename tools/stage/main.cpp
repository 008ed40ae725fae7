/*
 * Runs one stage command and exits with its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/stage/StageCommand.h"

int main(int argc, char** argv) {
  // Skips argv[0], so args can be empty.
  std::vector<std::string> args(argv + 1, argv + argc);
  return stage::Run(args, BATTLE_CONTENT_DIR, std::cout, std::cerr);
}
