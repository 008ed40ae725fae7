// battle-backend: the loopback game backend as a process.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "services/backend/BackendServer.h"

namespace {
services::BackendServer* running = nullptr;
void StopOnSignal(int) {
  if (running != nullptr) running->Stop();
}

int Usage(const char* message) {
  if (message != nullptr) std::cerr << "battle-backend: " << message << '\n';
  std::cerr << "usage: battle-backend --port N --db FILE [--content DIR]\n"
               "Serves the game's web API on 127.0.0.1:N with its state in the SQLite file FILE,\n"
               "seeded from DIR/backend/*.json (default: the source tree's content/).\n"
               "Exit status: 0 after a stop signal, 1 when it cannot start, 2 for bad arguments.\n";
  return message == nullptr ? 0 : 2;
}
}  // namespace

int main(int argc, char** argv) {
  services::BackendOptions options;
  options.ContentFolder = BATTLE_CONTENT_DIR;
  int port = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(nullptr);
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--port") {
      char* end = nullptr;
      const long parsed = std::strtol(value.c_str(), &end, 10);
      if (end == value.c_str() || *end != '\0' || parsed < 1 || parsed > 65535) return Usage("--port takes 1 to 65535");
      port = static_cast<int>(parsed);
    } else if (arg == "--db") {
      options.DbPath = value;
    } else if (arg == "--content") {
      options.ContentFolder = value;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (port < 0) return Usage("--port is required");
  if (options.DbPath == ":memory:") return Usage("--db is required");
  try {
    services::BackendServer server(options);
    running = &server;
    std::signal(SIGINT, StopOnSignal);
    std::signal(SIGTERM, StopOnSignal);
    std::cerr << "battle-backend: listening on 127.0.0.1:" << port << '\n';
    if (!server.Listen(port)) {
      std::cerr << "battle-backend: cannot listen on 127.0.0.1:" << port << '\n';
      return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << "battle-backend: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
