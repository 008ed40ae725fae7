#pragma once

#include <cstdint>
#include <vector>

#include "platform/lockstep/SessionRunner.h"

namespace client {

// The application's answer to a checksum mismatch between the clients: the match cannot go on.
// The first mismatch of a match (of a runner) is reported to analytics ("Cheater detected") and
// shown in the shared message box, whose button leaves for the main scene; once diverged every
// later tick mismatches too, and those are only logged.
class DesyncHandler {
 public:
  // Subscribes the one handler to every runner's checksum errors, once per process; later calls
  // return the same handler.
  static DesyncHandler& Initialize();
  // Removes the subscription (tests, and a fresh run in one process).
  static void Deinitialize();

  // The frame dump is not used.
  void OnChecksumError(lockstep::SessionRunnerBase& runner, std::int32_t tick, std::uint64_t local, std::uint64_t remote);

 private:
  DesyncHandler() = default;
  // Runners whose match has shown the box; a runner starting its game begins a new match.
  std::vector<const lockstep::SessionRunnerBase*> told_;
};

}  // namespace client
