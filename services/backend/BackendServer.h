#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "services/common/Clock.h"
#include "services/common/Connections.h"
#include "services/backend/Game.h"
#include "services/backend/Seed.h"
#include "services/backend/Store.h"

namespace services {

struct RouteEntry;

struct BackendOptions {
  std::string DbPath = ":memory:";
  std::filesystem::path ContentFolder;
  // The packed bundle folder served read-only under /bundles/; empty: every bundle path is 404.
  std::filesystem::path BundleFolder;
  std::int64_t SessionSeconds = 7 * 24 * 3600;
  // Off closes each connection after one answer.
  bool KeepAlive = true;
  ConnectionLimits Connections;
  SettingsLimits Settings;
  std::int64_t AnswerSeconds = 24 * 3600;  // how long a request's answer is kept for its key
  // The key the receipt double checks receipts with; empty: a random one, so no receipt passes.
  std::string ReceiptKey;
  // The identity service's public key (32 bytes) its access tokens are checked with; empty: no
  // token passes.
  std::string IdentityPublicKey;
  // Another verifier in its place (tests only); null: the key's SignedIdentityVerifier.
  std::shared_ptr<const IIdentityVerifier> Identity;
  // Receives one line per request (verb, route, status) and the seed's lines; never a token or
  // a body. Empty: standard error.
  std::function<void(const std::string&)> Log;
};

// A lock taken in the order it was asked for, so no writer waits behind later ones.
class TurnLock {
 public:
  void lock();
  void unlock();

 private:
  std::mutex mutex_;
  bool held_ = false;
  std::deque<std::condition_variable*> waiting_;
};

// The open connections to the database, one per request at a time, opened as needed up to a
// bound (one for an in-memory database, which a connection of its own would not see).
class StorePool {
 public:
  // Opens and checks the first connection; throws std::runtime_error naming the file.
  StorePool(std::string path, std::size_t connections);
  class Lease {
   public:
    Lease(StorePool& pool, std::unique_ptr<Store> store) : pool_(pool), store_(std::move(store)) {}
    ~Lease() { pool_.Return(std::move(store_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Store& operator*() const { return *store_; }
    Store* operator->() const { return store_.get(); }

   private:
    StorePool& pool_;
    std::unique_ptr<Store> store_;
  };
  Lease Take();

 private:
  void Return(std::unique_ptr<Store> store);
  std::string path_;
  std::size_t bound_;
  std::mutex mutex_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Store>> idle_;
  std::size_t open_ = 0;
};

// The loopback game backend: every route of the web API on cpp-httplib, state in SQLite.
// Every route but sign-up and refresh needs the bearer token of a live session. A mutating
// route repeated with the same "Idempotency-Key" answers its stored answer again, for a day;
// the key sent with another route or body is refused (422). Reads run side by side on
// connections of their own; writes run one at a time, each in one transaction. Without a
// session: "/healthy", "/remote-config" and the packed bundles under "/bundles/".
class BackendServer {
 public:
  // Throws std::runtime_error when the database (damaged, or not a database) or the seed
  // cannot be read.
  explicit BackendServer(BackendOptions options);
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  // Listens on 127.0.0.1 in a thread of its own; port 0 takes a free port. Returns the port.
  int Start(int port = 0);
  // Listens on 127.0.0.1 until Stop(), calling `listening` with the bound port (0 takes a free
  // one) once bound; false when the port cannot be bound.
  bool Listen(int port, const std::function<void(int port)>& listening = {});
  void Stop();

  // Test hooks. A route is named as the client addresses it, without ids ("settings/user/").
  void DelayRoute(const std::string& route, std::chrono::milliseconds delay);
  void FailRoute(const std::string& route, int status);  // 0 clears
  void ExpireSessions(const std::string& userId);
  void BarPlayer(const std::string& playerId);
  void SetClock(std::int64_t unixSeconds);  // 0 returns to the real clock
  void SeedDraws(std::uint64_t seed);
  std::optional<Json> Document(const std::string& kind, const std::string& id);
  // Sets one member of a player's record (the user document); false for an unknown user.
  bool SetUserMember(const std::string& userId, const std::string& member, const Json& value);
  // Sets a player's trophies and experience and refreshes level and arena as a match end
  // does; false for an unknown user.
  bool SetPlayerProgress(const std::string& userId, int trophies, int experience);
  // The remote configuration a client fetches next: a text, integer or float value (null
  // removes the key; another kind throws std::invalid_argument), and a new version, which is
  // what a client watching for live updates notices. Returns the new version.
  void SetRemoteConfigValue(const std::string& key, const Json& value);
  std::int64_t BumpRemoteConfigVersion();

 private:
  struct Hooks {
    std::map<std::string, std::chrono::milliseconds> Delays;
    std::map<std::string, int> Failures;
  };
  struct Reply {
    int Status = 200;
    std::string Body;
  };
  void Register();
  // The delay and forced status set for a route by the hooks.
  std::pair<std::chrono::milliseconds, int> Hooked(const std::string& route);
  void ServeBundle(const httplib::Request& request, httplib::Response& response);
  Reply Serve(const RouteEntry& route, const httplib::Request& request, Store& store, bool write,
              const std::string& verifiedPlayer);
  // Runs `change` in a write transaction of its own.
  template <class Change>
  auto Write(Change change);
  std::int64_t Now() const;
  void Log(const std::string& line) const;

  BackendOptions options_;
  Seed seed_;
  StorePool stores_;
  std::shared_ptr<const IIdentityVerifier> identity_;
  DoubleReceiptVerifier receipts_;
  std::mt19937_64 draws_;
  SettableClock clock_;
  GameSetup setup_;
  std::unique_ptr<GuardedServer> server_;
  TurnLock writer_;  // one write transaction at a time
  // Checkpoints run beside the writers, not inside a commit.
  std::thread checkpointer_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool closing_ = false;
  mutable std::mutex logMutex_;
  std::mutex hooksMutex_;
  Hooks hooks_;
  std::mutex remoteMutex_;
  RemoteValues remote_;
};

}  // namespace services
