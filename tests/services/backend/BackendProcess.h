#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestIdentity.h"

extern char** environ;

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

// battle-backend started as a process with its standard output and error read back.
class BackendProcess {
 public:
  explicit BackendProcess(std::vector<std::string> args, std::string binary = BATTLE_BACKEND_BINARY) {
    static std::atomic<int> count{0};
    errors_ = (std::filesystem::temp_directory_path() /
               ("battle-backend-process-" + std::to_string(::getpid()) + "-" + std::to_string(count++) + ".err"))
                  .string();
    int out[2];
    if (::pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // A file, not a pipe: the request log never fills it up and stalls the process.
    posix_spawn_file_actions_addopen(&actions, 2, errors_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    args.insert(args.begin(), binary);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
  }
  ~BackendProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (out_ >= 0) ::close(out_);
    std::filesystem::remove(errors_);
  }
  BackendProcess(const BackendProcess&) = delete;
  BackendProcess& operator=(const BackendProcess&) = delete;

  // The first line of standard output, without its end; empty when none came within `wait`.
  std::string FirstLine(std::chrono::milliseconds wait = std::chrono::milliseconds(10000)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (out_text_.find('\n') == std::string::npos && Read(out_, out_text_, until)) {
    }
    const auto end = out_text_.find('\n');
    return end == std::string::npos ? std::string() : out_text_.substr(0, end);
  }
  // Sends the signal and waits for the exit status (-1 for a death by signal).
  int Stop(int signal = SIGTERM) {
    if (pid_ <= 0) return -1;
    ::kill(pid_, signal);
    return Wait();
  }
  // Waits for the exit status (-1 for a death by signal); a process still running after `limit`
  // is killed and reported as -2, so a service that ignores its stop fails the test instead of
  // hanging it.
  int Wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    if (pid_ <= 0) return -1;
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) break;
      if (done < 0) return -1;
      if (std::chrono::steady_clock::now() >= until) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        pid_ = 0;
        return -2;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Everything written to standard error so far.
  std::string Errors() const {
    std::ifstream in(errors_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool Started() const { return pid_ > 0; }

 private:
  static bool Read(int fd, std::string& into, std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (fd < 0 || left.count() <= 0) return false;
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  pid_t pid_ = 0;
  int out_ = -1;
  std::string out_text_;
  std::string errors_;
};

}  // namespace backend_tests
