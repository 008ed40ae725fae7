// battle-rooms: the realtime room service with the lock-step relay, as a process.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "services/common/ServiceProcess.h"
#include "services/rooms/RoomServer.h"

// Turns the command line into ServerOptions and then runs one RoomServer until it stops. The
// option callback fills `options` and `port` as it goes, and a wrong or unknown option throws from
// inside it. Only after the whole line is taken is the port checked, because it has no default.
// Run then gets the factory and the serve step as callbacks, and both read the finished options by
// reference.
int main(int argc, char** argv) {
  const services::ServiceProcess process(
      "battle-rooms",
      "usage: battle-rooms --port N [--udp on|off] [--relay-delay MS --relay-jitter MS --seed S]\n"
      "                    [--app-id ID --app-version V --relay-plugin NAME]\n"
      "Serves realtime rooms on 127.0.0.1:N, ENet over UDP and the same frames over TCP on\n"
      "one port number. --port 0 takes a free port and prints it first on standard output.\n"
      "--relay-delay and --relay-jitter hold each relayed session message that many\n"
      "milliseconds plus a seeded jitter. Stops on SIGINT or SIGTERM.\n"
      "Exit status: 0 after a stop signal, 1 when it cannot start, 2 for bad arguments.\n");
  using services::ServiceProcess;
  rooms::ServerOptions options;
  // -1 stands for "not given", since 0 is a real choice that asks for a free port.
  long long port = -1;
  const auto refused = process.TakeOptions(argc, argv, {}, [&](const std::string& option, const std::string& value) {
    if (option == "--port") {
      port = ServiceProcess::Whole(option, value, 0, 65535);
    } else if (option == "--udp") {
      if (value != "on" && value != "off") throw std::invalid_argument("--udp takes on or off");
      options.Udp = value == "on";
    } else if (option == "--relay-delay") {
      options.Rooms.RelayDelayMs = static_cast<std::int32_t>(ServiceProcess::Whole(option, value, 0, 10000));
    } else if (option == "--relay-jitter") {
      options.Rooms.RelayJitterMs = static_cast<std::int32_t>(ServiceProcess::Whole(option, value, 0, 10000));
    } else if (option == "--seed") {
      // The upper bound is INT64_MAX although the field is unsigned, so the cast below keeps the
      // value as it was typed.
      const auto seed = services::ParseWhole(value, 0, INT64_MAX);
      if (!seed) throw std::invalid_argument("--seed takes a non-negative integer");
      options.Rooms.Seed = static_cast<std::uint64_t>(*seed);
    } else if (option == "--app-id") {
      options.Rooms.AppId = value;
    } else if (option == "--app-version") {
      options.Rooms.AppVersion = value;
    } else if (option == "--relay-plugin") {
      options.Rooms.RelayPlugin = value;
    } else {
      throw std::invalid_argument("unknown option " + option);
    }
  });
  if (refused) return *refused;
  if (port < 0) return process.Usage("--port is required");

  // The lambdas capture locals of main by reference, so they may be called only while main is
  // still running, as they are inside Run.
  return process.Run(
      port, [&] { return std::make_unique<rooms::RoomServer>(options); },
      [&](rooms::RoomServer& server, const std::function<void(int)>& listening) { return server.Serve(static_cast<int>(port), listening); },
      options.Udp ? " (UDP and TCP)" : " (TCP)");
}
