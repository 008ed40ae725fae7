#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Process.h"
#include "tests/support/TestIdentity.h"

namespace backend_tests {

// The test key pair's public key file, for battle-backend's --identity-key.
inline std::string IdentityKeyFile() {
  static const std::string file = [] {
    const auto path = std::filesystem::temp_directory_path() / ("battle-test-identity-" + std::to_string(::getpid()) + ".pub");
    testidentity::WritePublicKeyFile(path);
    return path.string();
  }();
  return file;
}

// battle-backend (or another service) started as a process, its output in temporary files that go
// with it.
class BackendProcess {
 public:
  explicit BackendProcess(std::vector<std::string> args, std::string binary = BATTLE_BACKEND_BINARY)
      : process_(binary, std::move(args), LogStem()) {
    process_.RemoveLogs = true;
  }

  // The first line of standard output, without its end; empty when none came within `wait`.
  std::string FirstLine(std::chrono::milliseconds wait = std::chrono::milliseconds(10000)) const {
    return process_.FirstLine(wait);
  }
  // Sends the signal and waits for the exit status (-1 for a death by signal).
  int Stop(int signal = SIGTERM) { return process_.Stop(signal); }
  // Waits for the exit status (-1 for a death by signal); a process still running after `limit`
  // is killed and reported as -2, so a service that ignores its stop fails the test instead of
  // hanging it.
  int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) { return process_.Wait(limit); }
  // Everything written to standard error so far.
  std::string Errors() const { return process_.Errors(); }
  bool Started() const { return process_.Running(); }

 private:
  static std::filesystem::path LogStem() {
    static std::atomic<int> count{0};
    return std::filesystem::temp_directory_path() /
           ("battle-backend-process-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
  }
  testsupport::Process process_;
};

}  // namespace backend_tests
