#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

// A program started as a process, its standard output and error written to files beside each
// other (`<log>.out`, `<log>.err`), so a chatty one never stalls on a full pipe. Killed when the
// object goes; the files stay unless RemoveLogs is set.
class Process {
 public:
  Process(const std::string& binary, std::vector<std::string> args, const std::filesystem::path& log)
      : out_(log.string() + ".out"), err_(log.string() + ".err") {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    args.insert(args.begin(), binary);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Process() {
    if (pid_ > 0) Stop(SIGKILL);
    if (RemoveLogs) {
      std::error_code ignored;
      std::filesystem::remove(out_, ignored);
      std::filesystem::remove(err_, ignored);
    }
  }
  bool RemoveLogs = false;
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  [[nodiscard]] pid_t Pid() const { return pid_; }
  [[nodiscard]] bool Running() const { return pid_ > 0; }

  // The first line of standard output, without its end; empty when none came within `wait`.
  std::string FirstLine(std::chrono::milliseconds wait = std::chrono::seconds(10)) const {
    const auto until = std::chrono::steady_clock::now() + wait;
    for (;;) {
      const std::string text = Output();
      if (const auto end = text.find('\n'); end != std::string::npos) return text.substr(0, end);
      if (std::chrono::steady_clock::now() >= until) return {};
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  // Waits for the exit status (-1 for a death by signal); a process still running after `limit`
  // is killed and reported as -2.
  int Wait(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return status_;
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) break;
      if (done < 0) return Finish(-1);
      if (std::chrono::steady_clock::now() >= until) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        return Finish(-2);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Finish(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  // Whether the process has ended (its status kept for Wait); does not wait.
  bool Ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) return false;
    Finish(done == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return true;
  }
  // Sends the signal and waits for the end.
  int Stop(int signal = SIGTERM) {
    if (pid_ <= 0) return status_;
    ::kill(pid_, signal);
    return Wait(std::chrono::seconds(20));
  }
  [[nodiscard]] std::string Output() const { return Read(out_); }
  [[nodiscard]] std::string Errors() const { return Read(err_); }

 private:
  static std::string Read(const std::string& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int Finish(int status) {
    pid_ = 0;
    status_ = status;
    return status;
  }
  pid_t pid_ = 0;
  int status_ = -1;
  std::string out_;
  std::string err_;
};

}  // namespace testsupport
