#pragma once

#include <exception>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "services/common/StopSignals.h"

namespace services {

// A whole number from `least` to `most`, written in full in `text`; nothing otherwise.
std::optional<long long> ParseWhole(const std::string& text, long long least, long long most);

// What a service process shares from its arguments to its stop. Its lines on standard error
// start with its name ("battle-x: ...").
class ServiceProcess {
 public:
  // Takes one option and its value ("" for a flag). Throws std::invalid_argument with the
  // message for bad arguments.
  using OptionTaker = std::function<void(const std::string& option, const std::string& value)>;

  ServiceProcess(std::string name, std::string usage);

  // Walks the options of argv: --help or -h, a flag of `flags`, or an option followed by its
  // value. Nothing when every option was taken; otherwise the exit status to return (0 after
  // the help, 2 after the usage with the complaint).
  std::optional<int> TakeOptions(int argc, char** argv, std::initializer_list<std::string_view> flags,
                                 const OptionTaker& take) const;
  // `value` as a whole number from `least` to `most`; throws std::invalid_argument
  // ("--x takes least to most") otherwise.
  static long long Whole(const std::string& option, const std::string& value, long long least, long long most);

  // "name: message" and the usage on standard error; 2, the status for bad arguments.
  int Usage(const std::string& message) const;
  // "name: what" on standard error; 1, the status when the service cannot start.
  int Fail(const std::string& what) const;

  // Runs a server until SIGINT or SIGTERM. `start` makes it (a pointer; what it throws is a
  // failed start), `serve(server, listening)` binds and serves it on this thread, calling
  // `listening` with the bound port, until the server's Stop(); false when it cannot bind.
  // The port goes first, alone on its line, to standard output; `note` ends the line on
  // standard error that says where it listens. 0 after a stop, 1 when it cannot start.
  template <class Start, class Serve>
  int Run(long long port, Start&& start, Serve&& serve, const std::string& note = {}) const {
    // Blocked before the server starts its threads, so only the stop thread takes them.
    BlockStopSignals();
    try {
      auto server = start();
      const StopSignalThread stopper([&] { server->Stop(); });
      const std::function<void(int)> listening = [this, &note](int bound) { Listening(bound, note); };
      if (!serve(*server, listening)) return Fail("cannot listen on 127.0.0.1:" + std::to_string(port));
    } catch (const std::exception& error) {
      return Fail(error.what());
    }
    return 0;
  }

 private:
  void Listening(int bound, const std::string& note) const;

  std::string name_;
  std::string usage_;
};

}  // namespace services
