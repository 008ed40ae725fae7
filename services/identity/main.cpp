// battle-identity: the identity service as a process.

#include <memory>
#include <stdexcept>
#include <string>

#include "services/common/ServiceProcess.h"
#include "services/identity/IdentityServer.h"

// Turns the command line into options, a key file name and a port, then hands the server's
// construction and its listening loop to ServiceProcess. The checks after parsing refuse a port,
// path or key file still at its starting value, before a key or database is touched.
int main(int argc, char** argv) {
  const services::ServiceProcess process(
      "battle-identity",
      "usage: battle-identity --port N --db FILE --key FILE [--stand-in-providers]\n"
      "Serves anonymous accounts and signed access tokens on 127.0.0.1:N, with its state in\n"
      "the SQLite file FILE. --key FILE: the Ed25519 signing key, created (mode 0600) when\n"
      "missing; its public half is written beside it as FILE.pub, for battle-backend\n"
      "--identity-key. --port 0 takes a free port and prints it first on standard output.\n"
      "--stand-in-providers serves the scripted Google and Apple sign-ins' ID tokens (for\n"
      "development and tests only: anyone may name any provider account there).\n"
      "Exit status: 0 after a stop signal, 1 when it cannot start, 2 for bad arguments.\n");
  services::IdentityOptions options;
  std::string keyFile;
  // -1 lies outside the accepted 0 to 65535, so it marks a missing --port while --port 0 stays
  // valid.
  long long port = -1;
  const auto refused = process.TakeOptions(argc, argv, {"--stand-in-providers"}, [&](const std::string& option, const std::string& value) {
    if (option == "--stand-in-providers") options.StandInProviders = true;
    else if (option == "--port") port = services::ServiceProcess::Whole(option, value, 0, 65535);
    else if (option == "--db") options.DbPath = value;
    else if (option == "--key") keyFile = value;
    else throw std::invalid_argument("unknown option " + option);
  });
  if (refused) return *refused;
  if (port < 0) return process.Usage("--port is required");
  // The default path doubles as the mark of a missing --db, so --db :memory: is refused in the
  // same way.
  if (options.DbPath == ":memory:") return process.Usage("--db is required");
  if (keyFile.empty()) return process.Usage("--key is required");

  // The server is built inside the callback, so errors from the key file or the database arise
  // within Run.
  return process.Run(
      port, [&] { return std::make_unique<services::IdentityServer>(options, services::SigningKey::LoadOrCreate(keyFile)); },
      [&](services::IdentityServer& server, const std::function<void(int)>& listening) { return server.Listen(static_cast<int>(port), listening); });
}
