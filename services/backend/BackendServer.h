#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "services/backend/Game.h"
#include "services/backend/Seed.h"
#include "services/backend/Store.h"

namespace httplib {
class Server;
}

namespace services {

struct BackendOptions {
  std::string DbPath = ":memory:";
  std::filesystem::path ContentFolder;
  std::int64_t SessionSeconds = 7 * 24 * 3600;
  // Off closes each connection after one answer, so a stop never waits for an idle client.
  bool KeepAlive = true;
  // Receives one line per request (verb, route, status) and the seed's lines; never a token or
  // a body. Empty: standard error.
  std::function<void(const std::string&)> Log;
};

// The loopback game backend: every route of the web API on cpp-httplib, state in SQLite.
// Every route but sign-up and refresh needs the bearer token of a live session. A mutating
// route repeated with the same "Idempotency-Key" answers its stored answer again.
class BackendServer {
 public:
  // Throws std::runtime_error when the database or the seed cannot be read.
  explicit BackendServer(BackendOptions options);
  ~BackendServer();
  BackendServer(const BackendServer&) = delete;
  BackendServer& operator=(const BackendServer&) = delete;

  // Listens on 127.0.0.1 in a thread of its own; port 0 takes a free port. Returns the port.
  int Start(int port = 0);
  // Listens on 127.0.0.1 until Stop(); false when the port cannot be bound.
  bool Listen(int port);
  void Stop();

  // Test hooks. A route is named as the client addresses it, without ids ("settings/user/").
  void DelayRoute(const std::string& route, std::chrono::milliseconds delay);
  void FailRoute(const std::string& route, int status);  // 0 clears
  void ExpireSessions(const std::string& userId);
  void BarPlayer(const std::string& playerId);
  void SetClock(std::int64_t unixSeconds);  // 0 returns to the real clock
  void SeedDraws(std::uint64_t seed);
  std::optional<Json> Document(const std::string& kind, const std::string& id);

 private:
  struct Hooks {
    std::map<std::string, std::chrono::milliseconds> Delays;
    std::map<std::string, int> Failures;
    std::int64_t Clock = 0;
  };
  void Register();
  std::int64_t Now() const;
  void Log(const std::string& line) const;

  BackendOptions options_;
  Seed seed_;
  std::unique_ptr<Store> store_;
  DoubleIdentityVerifier identity_;
  DoubleReceiptVerifier receipts_;
  std::mt19937_64 draws_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<httplib::Server> server_;
  std::thread listener_;
  mutable std::mutex mutex_;  // one request at a time touches the store
  mutable std::mutex logMutex_;
  Hooks hooks_;
};

}  // namespace services
