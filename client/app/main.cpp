/*
 * Parses the command line, runs the client with the resulting options and passes its exit status
 * on; arguments that do not parse end the process with status 2 before anything starts.
 */
#include <iostream>
#include <string>
#include <vector>

#include "client/app/ClientRun.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  const auto options = client::ParseClientArgs(args, error);
  if (!options) {
    std::cerr << "battle-client: " << error << "\n" << client::ClientUsage() << std::endl;
    return 2;
  }
  const auto result = client::RunClient(*options);
  std::cout << "battle-client: last scene " << result.lastScene << ", " << result.framesRun << " frames, "
            << result.shots.size() << " screenshots" << std::endl;
  return result.exitStatus;
}
