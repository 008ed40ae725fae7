// battle-backend: the loopback game backend as a process.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "services/backend/BackendServer.h"
#include "services/common/AccessToken.h"

namespace {
services::BackendServer* running = nullptr;
void StopOnSignal(int) {
  if (running != nullptr) running->Stop();
}

int Usage(const char* message) {
  if (message != nullptr) std::cerr << "battle-backend: " << message << '\n';
  std::cerr << "usage: battle-backend --port N --db FILE --identity-key FILE.pub [--content DIR] [--bundles DIR] [limits]\n"
               "Serves the game's web API on 127.0.0.1:N with its state in the SQLite file FILE,\n"
               "taking the access tokens that battle-identity signs with the key whose public half\n"
               "is FILE.pub (written beside its --key FILE),\n"
               "seeded from DIR/backend/*.json (default: the source tree's content/), and the\n"
               "remote configuration of DIR/backend/remote-config.json at /remote-config.\n"
               "--port 0 takes a free port and prints it first on standard output, one line.\n"
               "--bundles DIR: the packed bundle folder served read-only at /bundles/\n"
               "  [the build's " BATTLE_BUNDLES_DIR "].\n"
               "Limits (defaults in brackets):\n"
               "  --workers N              connections served at once [64]\n"
               "  --body-limit BYTES       a request body [65536]\n"
               "  --head-limit BYTES       a request line and headers [32768]\n"
               "  --request-timeout MS     a request from its first byte to its last [10000]\n"
               "  --keep-alive-timeout MS  the wait for a connection's next request [5000]\n"
               "  --settings-text-limit BYTES  one text of the settings [64]\n"
               "  --settings-limit BYTES   the whole settings [4096]\n"
               "  --receipt-key KEY        the key store receipts are signed with [random: none passes]\n"
               "Exit status: 0 after a stop signal, 1 when it cannot start (a damaged database\n"
               "included), 2 for bad arguments.\n";
  return message == nullptr ? 0 : 2;
}
}  // namespace

int main(int argc, char** argv) {
  services::BackendOptions options;
  options.ContentFolder = BATTLE_CONTENT_DIR;
  options.BundleFolder = BATTLE_BUNDLES_DIR;
  int port = -1;
  std::string identityKey;
  // A number from 0 no larger than `most`, or -1.
  auto number = [](const std::string& value, long long most) {
    char* end = nullptr;
    const long long parsed = std::strtoll(value.c_str(), &end, 10);
    return end == value.c_str() || *end != '\0' || parsed < 0 || parsed > most ? -1 : parsed;
  };
  auto& limits = options.Connections;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Usage(nullptr);
    if (i + 1 >= argc) return Usage(("missing value after " + arg).c_str());
    const std::string value = argv[++i];
    const long long parsed = number(value, 1LL << 40);
    const auto need = [&](long long most, long long least = 1) {
      if (parsed < least || parsed > most) throw std::invalid_argument(arg + " takes " + std::to_string(least) + " to " + std::to_string(most));
      return parsed;
    };
    try {
      if (arg == "--port") port = static_cast<int>(need(65535, 0));
      else if (arg == "--db") options.DbPath = value;
      else if (arg == "--content") options.ContentFolder = value;
      else if (arg == "--bundles") options.BundleFolder = value;
      else if (arg == "--workers") limits.Workers = static_cast<std::size_t>(need(4096));
      else if (arg == "--body-limit") limits.BodyBytes = static_cast<std::size_t>(need(1LL << 30));
      else if (arg == "--head-limit") limits.HeadBytes = static_cast<std::size_t>(need(1LL << 24));
      else if (arg == "--request-timeout") limits.RequestTime = std::chrono::milliseconds(need(3600000));
      else if (arg == "--keep-alive-timeout") limits.KeepAliveTime = std::chrono::milliseconds(need(3600000));
      else if (arg == "--settings-text-limit") options.Settings.TextBytes = static_cast<std::size_t>(need(1LL << 20));
      else if (arg == "--settings-limit") options.Settings.Bytes = static_cast<std::size_t>(need(1LL << 24));
      else if (arg == "--receipt-key") options.ReceiptKey = value;
      else if (arg == "--identity-key") identityKey = value;
      else return Usage(("unknown option " + arg).c_str());
    } catch (const std::invalid_argument& error) {
      return Usage(error.what());
    }
  }
  if (port < 0) return Usage("--port is required");
  if (options.DbPath == ":memory:") return Usage("--db is required");
  if (identityKey.empty()) return Usage("--identity-key is required");
  try {
    options.IdentityPublicKey = services::ReadPublicKey(identityKey);
  } catch (const std::exception& error) {
    std::cerr << "battle-backend: " << error.what() << '\n';
    return 1;
  }
  if (!std::filesystem::is_regular_file(options.BundleFolder / "catalog.json")) {
    std::cerr << "battle-backend: no packed bundle folder at " << options.BundleFolder.string() << " (catalog.json)\n";
    return 1;
  }
  try {
    services::BackendServer server(options);
    running = &server;
    std::signal(SIGINT, StopOnSignal);
    std::signal(SIGTERM, StopOnSignal);
    const bool listened = server.Listen(port, [](int bound) {
      // The port first, alone on its line, so whoever started the process can read it.
      std::cout << bound << std::endl;
      std::cerr << "battle-backend: listening on 127.0.0.1:" << bound << '\n';
    });
    if (!listened) {
      std::cerr << "battle-backend: cannot listen on 127.0.0.1:" << port << '\n';
      return 1;
    }
  } catch (const std::exception& error) {
    std::cerr << "battle-backend: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
