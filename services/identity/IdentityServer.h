#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "services/common/AccessToken.h"
#include "services/common/Clock.h"
#include "services/common/Connections.h"

struct sqlite3;

namespace services {

struct IdentityOptions {
  std::string DbPath = ":memory:";
  std::int64_t TokenSeconds = 3600;  // an access token's life
  // The audiences of the Google and Apple ID tokens: the client ids the sign-in components are
  // registered under. Neither may be the backend's audience.
  std::string GoogleClientId = "battle-client.google";
  std::string AppleClientId = "battle-client.apple";
  std::int64_t IdTokenSeconds = 600;  // an ID token's life
  // Serves POST /v1/stand-in/id-token, the scripted Google and Apple sign-ins' source of ID
  // tokens: anyone may name any provider account there, so it is off unless a test or a
  // development run turns it on.
  bool StandInProviders = false;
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
//   POST /v1/link       {"provider": s, "idToken": s} + Authorization: Bearer <access token>
//                                                            -> 200 the caller's account, linked;
//                                                               409 "already linked" when another owns it
//   POST /v1/sign-in/id-token {"provider": s, "idToken": s}  -> 200 the account that owns the
//                                                               provider account (created when none
//                                                               does), a new credential for this device
//   POST /v1/stand-in/id-token {"provider": s, "account": s} -> 200 {"idToken"} (StandInProviders only)
// ID tokens are signed by the same key as access tokens, with the provider's client id as their
// audience, so neither kind passes for the other.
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
  Reply CreateAnonymous(const httplib::Request& request);
  Reply SignIn(const httplib::Request& request);
  Reply Link(const httplib::Request& request);
  Reply SignInWithIdToken(const httplib::Request& request);
  Reply StandInIdToken(const httplib::Request& request);
  std::string Answer(const IdentityPlayer& player, const std::string* credential);
  // The provider ("google" or "apple") and its account id of a valid ID token for that
  // provider's client id; throws a refusal otherwise.
  std::pair<std::string, std::string> VerifiedIdToken(const std::string& body);
  const std::string& ClientId(const std::string& provider) const;
  std::int64_t Now() const;
  void Log(const std::string& line) const;

  IdentityOptions options_;
  SigningKey key_;
  std::mutex dbMutex_;  // one connection, held for one statement at a time
  sqlite3* db_ = nullptr;
  SettableClock clock_;
  mutable std::mutex logMutex_;
  std::unique_ptr<GuardedServer> server_;
};

}  // namespace services
