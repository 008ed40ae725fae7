// battle-rooms: the realtime room service with the lock-step relay, as a process.

#include <cstdlib>
#include <iostream>
#include <string>

#include "services/common/StopSignals.h"
#include "services/rooms/RoomServer.h"

namespace {

int Usage(const char* message) {
  if (message != nullptr) std::cerr << "battle-rooms: " << message << '\n';
  std::cerr << "usage: battle-rooms --port N [--udp on|off] [--relay-delay MS --relay-jitter MS --seed S]\n"
               "                    [--app-id ID --app-version V --relay-plugin NAME]\n"
               "Serves realtime rooms on 127.0.0.1:N, ENet over UDP and the same frames over TCP on\n"
               "one port number. --port 0 takes a free port and prints it first on standard output.\n"
               "--relay-delay and --relay-jitter hold each relayed session message that many\n"
               "milliseconds plus a seeded jitter. Stops on SIGINT or SIGTERM.\n"
               "Exit status: 0 after a stop signal, 1 when it cannot start, 2 for bad arguments.\n";
  return message == nullptr ? 0 : 2;
}

bool Number(const std::string& text, long long low, long long high, long long& out) {
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || end == text.c_str() || *end != '\0' || parsed < low || parsed > high) return false;
  out = parsed;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  rooms::ServerOptions options;
  long long port = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(nullptr);
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    long long n = 0;
    if (arg == "--port") {
      if (!Number(value, 0, 65535, port)) return Usage("--port takes 0 to 65535");
    } else if (arg == "--udp") {
      if (value != "on" && value != "off") return Usage("--udp takes on or off");
      options.Udp = value == "on";
    } else if (arg == "--relay-delay") {
      if (!Number(value, 0, 10000, n)) return Usage("--relay-delay takes 0 to 10000");
      options.Rooms.RelayDelayMs = static_cast<std::int32_t>(n);
    } else if (arg == "--relay-jitter") {
      if (!Number(value, 0, 10000, n)) return Usage("--relay-jitter takes 0 to 10000");
      options.Rooms.RelayJitterMs = static_cast<std::int32_t>(n);
    } else if (arg == "--seed") {
      if (!Number(value, 0, INT64_MAX, n)) return Usage("--seed takes a non-negative integer");
      options.Rooms.Seed = static_cast<std::uint64_t>(n);
    } else if (arg == "--app-id") {
      options.Rooms.AppId = value;
    } else if (arg == "--app-version") {
      options.Rooms.AppVersion = value;
    } else if (arg == "--relay-plugin") {
      options.Rooms.RelayPlugin = value;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (port < 0) return Usage("--port is required");

  // Blocked before the server starts its threads, so only the stop thread takes them.
  services::BlockStopSignals();
  try {
    rooms::RoomServer server(options);
    const services::StopSignalThread stopper([&] { server.Stop(); });
    const bool served = server.Serve(static_cast<int>(port), [&](int bound) {
      // The port first, alone on its line, so whoever started the process can read it.
      std::cout << bound << std::endl;
      std::cerr << "battle-rooms: listening on 127.0.0.1:" << bound << (options.Udp ? " (UDP and TCP)" : " (TCP)") << '\n';
    });
    if (!served) {
      std::cerr << "battle-rooms: cannot listen on 127.0.0.1:" << port << '\n';
      return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << "battle-rooms: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
