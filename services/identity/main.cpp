// battle-identity: the identity service as a process.

#include <cstdlib>
#include <iostream>
#include <string>

#include "services/common/StopSignals.h"
#include "services/identity/IdentityServer.h"

namespace {

int Usage(const char* message) {
  if (message != nullptr) std::cerr << "battle-identity: " << message << '\n';
  std::cerr << "usage: battle-identity --port N --db FILE --key FILE [--stand-in-providers]\n"
               "Serves anonymous accounts and signed access tokens on 127.0.0.1:N, with its state in\n"
               "the SQLite file FILE. --key FILE: the Ed25519 signing key, created (mode 0600) when\n"
               "missing; its public half is written beside it as FILE.pub, for battle-backend\n"
               "--identity-key. --port 0 takes a free port and prints it first on standard output.\n"
               "--stand-in-providers serves the scripted Google and Apple sign-ins' ID tokens (for\n"
               "development and tests only: anyone may name any provider account there).\n"
               "Exit status: 0 after a stop signal, 1 when it cannot start, 2 for bad arguments.\n";
  return message == nullptr ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  services::IdentityOptions options;
  std::string keyFile;
  int port = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(nullptr);
    if (arg == "--stand-in-providers") {
      options.StandInProviders = true;
      continue;
    }
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    if (arg == "--port") {
      char* end = nullptr;
      const long parsed = std::strtol(value.c_str(), &end, 10);
      if (end == value.c_str() || *end != '\0' || parsed < 0 || parsed > 65535) return Usage("--port takes 0 to 65535");
      port = static_cast<int>(parsed);
    } else if (arg == "--db") {
      options.DbPath = value;
    } else if (arg == "--key") {
      keyFile = value;
    } else {
      return Usage(("unknown option " + arg).c_str());
    }
  }
  if (port < 0) return Usage("--port is required");
  if (options.DbPath == ":memory:") return Usage("--db is required");
  if (keyFile.empty()) return Usage("--key is required");

  // Blocked before the server starts its threads, so only the stop thread takes them.
  services::BlockStopSignals();
  try {
    services::IdentityServer server(options, services::SigningKey::LoadOrCreate(keyFile));
    const services::StopSignalThread stopper([&] { server.Stop(); });
    const bool listened = server.Listen(port, [](int bound) {
      // The port first, alone on its line, so whoever started the process can read it.
      std::cout << bound << std::endl;
      std::cerr << "battle-identity: listening on 127.0.0.1:" << bound << '\n';
    });
    if (!listened) {
      std::cerr << "battle-identity: cannot listen on 127.0.0.1:" << port << '\n';
      return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << "battle-identity: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
