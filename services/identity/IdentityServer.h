#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "services/common/AccessToken.h"
#include "services/common/Clock.h"
#include "services/common/Connections.h"

struct sqlite3;

namespace services {

struct IdentityOptions {
  std::string DbPath = ":memory:";
  std::int64_t TokenSeconds = 3600;  // an access token's life
  ConnectionLimits Connections = [] {
    ConnectionLimits limits;
    limits.BodyBytes = 4096;
    limits.HeadBytes = 8192;
    limits.Workers = 16;
    return limits;
  }();
  // One line per request (verb, route, status); never a body, credential or token. Empty:
  // standard error.
  std::function<void(const std::string&)> Log;
};

// What the identity service keeps of a player.
struct IdentityPlayer {
  std::string PlayerId;
  std::string CredentialHash;  // SHA-256 of the credential, hexadecimal
  std::string GoogleId;
  std::string AppleId;
};

// The identity service: anonymous accounts, each with a 256-bit credential that is answered once
// and stored only as its hash, and Ed25519-signed access tokens for the backend. State in SQLite;
// 127.0.0.1 only; each connection served under ConnectionLimits. Routes (JSON bodies):
//   GET  /healthy
//   POST /v1/anonymous  {}                                   -> 201 a new account with its credential
//   POST /v1/sign-in    {"playerId": s, "credential": s}     -> 200 the same account, a new token
class IdentityServer {
 public:
  // Throws std::runtime_error when the database cannot be opened or is damaged.
  IdentityServer(IdentityOptions options, SigningKey key);
  ~IdentityServer();
  IdentityServer(const IdentityServer&) = delete;
  IdentityServer& operator=(const IdentityServer&) = delete;

  // Listens on 127.0.0.1 in a thread of its own; port 0 takes a free port. Returns the port.
  int Start(int port = 0);
  // Listens until Stop(), calling `listening` with the bound port once bound; false when the
  // port cannot be bound.
  bool Listen(int port, const std::function<void(int port)>& listening = {});
  void Stop();

  [[nodiscard]] const std::string& PublicKey() const { return key_.PublicKey(); }
  // Test hooks.
  void SetClock(std::int64_t unixSeconds);  // 0 returns to the real clock
  std::optional<IdentityPlayer> Player(const std::string& playerId);
  void SetLinkedIds(const std::string& playerId, const std::string& googleId, const std::string& appleId);

 private:
  struct Reply {
    int Status = 200;
    std::string Body;
  };
  void Register();
  Reply CreateAnonymous(const std::string& body);
  Reply SignIn(const std::string& body);
  std::string Answer(const IdentityPlayer& player, const std::string* credential);
  std::int64_t Now() const;
  void Log(const std::string& line) const;
  void Exec(const char* sql);

  IdentityOptions options_;
  SigningKey key_;
  std::mutex dbMutex_;  // one connection, held for one statement at a time
  sqlite3* db_ = nullptr;
  SettableClock clock_;
  mutable std::mutex logMutex_;
  std::unique_ptr<GuardedServer> server_;
};

}  // namespace services
