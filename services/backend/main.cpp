// battle-backend: the loopback game backend as a process.
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "services/backend/BackendServer.h"
#include "services/common/AccessToken.h"
#include "services/common/ServiceProcess.h"

// Turns the command line into one set of options, checks what must be present before anything
// starts, then hands control to ServiceProcess::Run with one callback that builds the server and
// one that makes it listen. Absent required options end through Usage, while an unusable key file
// or bundle folder ends through Fail; the value returned is the process's exit status.
int main(int argc, char** argv) {
  const services::ServiceProcess process(
      "battle-backend",
      "usage: battle-backend --port N --db FILE --identity-key FILE.pub [--content DIR] [--bundles DIR] [limits]\n"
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
      "included), 2 for bad arguments.\n");
  services::BackendOptions options;
  options.ContentFolder = BATTLE_CONTENT_DIR;
  options.BundleFolder = BATTLE_BUNDLES_DIR;
  // Minus one marks the port as not given, since --port takes 0 to 65535 and 0 already asks for a
  // free port.
  long long port = -1;
  std::string identityKey;
  auto& limits = options.Connections;
  const auto refused = process.TakeOptions(argc, argv, {}, [&](const std::string& option, const std::string& value) {
    // A number of this option from `least` to `most`.
    const auto need = [&](long long most, long long least = 1) { return services::ServiceProcess::Whole(option, value, least, most); };
    // Only the port passes a lower bound of 0; the other numbers keep the default of 1, so
    // --workers takes 1 to 4096 and a limit of 0 is out of range.
    if (option == "--port") port = need(65535, 0);
    else if (option == "--db") options.DbPath = value;
    else if (option == "--content") options.ContentFolder = value;
    else if (option == "--bundles") options.BundleFolder = value;
    else if (option == "--workers") limits.Workers = static_cast<std::size_t>(need(4096));
    else if (option == "--body-limit") limits.BodyBytes = static_cast<std::size_t>(need(1LL << 30));
    else if (option == "--head-limit") limits.HeadBytes = static_cast<std::size_t>(need(1LL << 24));
    else if (option == "--request-timeout") limits.RequestTime = std::chrono::milliseconds(need(3600000));
    else if (option == "--keep-alive-timeout") limits.KeepAliveTime = std::chrono::milliseconds(need(3600000));
    else if (option == "--settings-text-limit") options.Settings.TextBytes = static_cast<std::size_t>(need(1LL << 20));
    else if (option == "--settings-limit") options.Settings.Bytes = static_cast<std::size_t>(need(1LL << 24));
    else if (option == "--receipt-key") options.ReceiptKey = value;
    else if (option == "--identity-key") identityKey = value;
    else throw std::invalid_argument("unknown option " + option);
  });
  // A value here is the exit status to end with; an empty one means start-up goes on.
  if (refused) return *refused;
  if (port < 0) return process.Usage("--port is required");
  // The text :memory: counts as no database file, so giving it explicitly is refused as well.
  if (options.DbPath == ":memory:") return process.Usage("--db is required");
  if (identityKey.empty()) return process.Usage("--identity-key is required");
  try {
    // The options carry the key itself and not its path, so replacing the file later does not
    // change the key held here.
    options.IdentityPublicKey = services::ReadPublicKey(identityKey);
  } catch (const std::exception& error) {
    return process.Fail(error.what());
  }
  // The default folder goes through the same test as one given with --bundles, so a build without
  // packed bundles ends here, before the server is built.
  if (!std::filesystem::is_regular_file(options.BundleFolder / "catalog.json"))
    return process.Fail("no packed bundle folder at " + options.BundleFolder.string() + " (catalog.json)");

  // Both callbacks capture main's locals by reference, so they may run only while main has not
  // returned. The cast loses nothing, as port is 0 to 65535 by now.
  return process.Run(
      port, [&] { return std::make_unique<services::BackendServer>(options); },
      [&](services::BackendServer& server, const std::function<void(int)>& listening) { return server.Listen(static_cast<int>(port), listening); });
}
