/*
 * Checks what a command-line service does around its own work: taking options, parsing whole
 * numbers, and running a server until a stop signal. The tests swap the buffers of the standard
 * streams, call the shared Process object, and compare the exit status and the exact text written.
 * For the run, a small fake server sends the process a real SIGTERM and then blocks until
 * something calls its Stop().
 */
#include "services/common/ServiceProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using services::ServiceProcess;

// Standard output and error as written while it lives.
class CapturedStreams {
 public:
  // rdbuf(new) returns the buffer it replaces, which is kept for the destructor. The two text
  // streams are declared before the pointers, so they are built before their buffers are
  // installed.
  CapturedStreams() : out_(std::cout.rdbuf(outText_.rdbuf())), err_(std::cerr.rdbuf(errText_.rdbuf())) {}
  // std::cout and std::cerr outlive this object, so they must get their own buffers back before
  // the text streams are destroyed.
  ~CapturedStreams() {
    std::cout.rdbuf(out_);
    std::cerr.rdbuf(err_);
  }
  std::string Out() const { return outText_.str(); }
  std::string Err() const { return errText_.str(); }

 private:
  std::ostringstream outText_, errText_;
  std::streambuf* out_;
  std::streambuf* err_;
};

const ServiceProcess Process("battle-x", "usage: battle-x --port N\n");

struct OptionsCase {
  std::vector<std::string> Args;
  // Empty means the program goes on. Otherwise it is the exit status: 0 when help was asked for, 2
  // when the arguments are wrong.
  std::optional<int> Status;
  std::string Err;  // all of standard error
  std::vector<std::pair<std::string, std::string>> Taken;
};

TEST(ServiceProcess, TakesOptionsFlagsAndValuesOrAnswersTheUsage) {
  // Words are handled from left to right and nothing is undone: in "--port 7 -h" the port has been
  // handed over before the usage is answered, while "--help --bogus" never reaches the unknown
  // option.
  const std::vector<OptionsCase> cases = {
      {{}, std::nullopt, "", {}},
      {{"--port", "7", "--dump"}, std::nullopt, "", {{"--port", "7"}, {"--dump", ""}}},
      // A value is the next word, whatever it looks like.
      {{"--db", "--help"}, std::nullopt, "", {{"--db", "--help"}}},
      {{"--help", "--bogus"}, 0, "usage: battle-x --port N\n", {}},
      {{"--port", "7", "-h"}, 0, "usage: battle-x --port N\n", {{"--port", "7"}}},
      {{"--port"}, 2, "battle-x: missing value after --port\nusage: battle-x --port N\n", {}},
      {{"--dump", "--db"}, 2, "battle-x: missing value after --db\nusage: battle-x --port N\n", {{"--dump", ""}}},
      {{"--bogus", "1"}, 2, "battle-x: unknown option --bogus\nusage: battle-x --port N\n", {}},
  };
  for (const auto& c : cases) {
    // Unlike main's argv, this one has no closing null pointer, so the parsing has to stop by the
    // count. The casts only fit main's type; the strings must not be written to.
    std::vector<char*> argv = {const_cast<char*>("battle-x")};
    for (const auto& arg : c.Args) argv.push_back(const_cast<char*>(arg.c_str()));
    std::vector<std::pair<std::string, std::string>> taken;
    const CapturedStreams streams;
    // The list names the flags that take no value; they reach the callback with an empty one. An
    // invalid_argument thrown by the callback becomes the error line, followed by the usage and
    // status 2.
    const auto status = Process.TakeOptions(static_cast<int>(argv.size()), argv.data(), {"--dump"},
                                            [&](const std::string& option, const std::string& value) {
                                              if (option == "--bogus") throw std::invalid_argument("unknown option " + option);
                                              taken.emplace_back(option, value);
                                            });
    const std::string what = c.Args.empty() ? "(none)" : c.Args.front() + " ...";
    EXPECT_EQ(status, c.Status) << what;
    EXPECT_EQ(streams.Err(), c.Err) << what;
    EXPECT_EQ(taken, c.Taken) << what;
  }
}

TEST(ServiceProcess, WholeNumbersAreWrittenInFullAndInRange) {
  struct Case {
    std::string Text;
    long long Least, Most;
    std::optional<long long> Parsed;
  };
  // Both bounds are included: with 0 to 65535, 65535 is parsed and 65536 is not. The whole text
  // must be the number, so "12x" gives nothing rather than 12.
  const std::vector<Case> cases = {
      {"0", 0, 65535, 0},
      {"65535", 0, 65535, 65535},
      {"65536", 0, 65535, std::nullopt},
      {"-1", 0, 65535, std::nullopt},
      {"", 0, 65535, std::nullopt},
      {"12x", 0, 65535, std::nullopt},
      {"0x10", 0, 65535, std::nullopt},
      {"9223372036854775807", 0, INT64_MAX, INT64_MAX},
      // Past the largest number: not clamped to it.
      {"99999999999999999999", 0, INT64_MAX, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(services::ParseWhole(c.Text, c.Least, c.Most), c.Parsed) << '"' << c.Text << '"';
  EXPECT_EQ(ServiceProcess::Whole("--port", "80", 0, 65535), 80);
  // Caught by hand rather than with EXPECT_THROW, so that the message, which names the option and
  // its range, can be compared.
  try {
    ServiceProcess::Whole("--workers", "0", 1, 4096);
    ADD_FAILURE() << "0 workers taken";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "--workers takes 1 to 4096");
  }
}

// A server that serves until Stop(), or fails the way it is told.
class FakeServer {
 public:
  explicit FakeServer(bool binds) : binds_(binds) {}
  bool Serve(const std::function<void(int)>& listening) {
    if (!binds_) return false;
    // Run was asked for port 0, so the printed 4242 can only come from this call.
    listening(4242);
    // The process's own stop signal, as a supervisor would send it.
    kill(getpid(), SIGTERM);
    std::unique_lock lock(mutex_);
    // Stop() may run before this wait begins. The flag, set under the same mutex, makes the wait
    // return at once in that case, so no wake-up is lost.
    stopped_.wait(lock, [this] { return stop_; });
    return true;
  }
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    stopped_.notify_all();
  }

 private:
  bool binds_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
};

TEST(ServiceProcess, RunsAServerUntilAStopSignalAndSaysWhyItCannotStart) {
  const auto serve = [](FakeServer& server, const std::function<void(int)>& listening) { return server.Serve(listening); };
  {
    const CapturedStreams streams;
    // The SIGTERM has to be turned into a call of Stop(): unhandled, it would end the whole test
    // program. Standard output gets the bare port, and the readable line with the given suffix
    // goes to standard error.
    EXPECT_EQ(Process.Run(0, [] { return std::make_unique<FakeServer>(true); }, serve, " (TCP)"), 0);
    EXPECT_EQ(streams.Out(), "4242\n");
    EXPECT_EQ(streams.Err(), "battle-x: listening on 127.0.0.1:4242 (TCP)\n");
  }
  {
    const CapturedStreams streams;
    EXPECT_EQ(Process.Run(8080, [] { return std::make_unique<FakeServer>(false); }, serve), 1);
    EXPECT_EQ(streams.Out(), "");
    // The server never reported a port, so the message names the one asked for.
    EXPECT_EQ(streams.Err(), "battle-x: cannot listen on 127.0.0.1:8080\n");
  }
  {
    const CapturedStreams streams;
    // The return type is spelled out because a lambda that only throws would otherwise return
    // void, not a pointer to a server.
    const auto broken = []() -> std::unique_ptr<FakeServer> { throw std::runtime_error("x: the database d cannot be used: damaged"); };
    EXPECT_EQ(Process.Run(0, broken, serve), 1);
    EXPECT_EQ(streams.Err(), "battle-x: x: the database d cannot be used: damaged\n");
  }
}

}  // namespace
