#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;

namespace services {

using Json = nlohmann::json;

// The backend's state in one SQLite file: per-player documents by kind and id, sessions by
// token hash, identity links and stored answers of repeated requests. Prepared statements
// only. Not thread-safe: the server serialises calls.
class Store {
 public:
  // Throws std::runtime_error when the file cannot be opened or set up.
  explicit Store(const std::string& path);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  std::optional<Json> Get(const std::string& kind, const std::string& id);
  void Put(const std::string& kind, const std::string& id, const std::string& userId, const Json& data);
  void Remove(const std::string& kind, const std::string& id);
  // Documents of one player, in id order.
  std::vector<Json> List(const std::string& kind, const std::string& userId);
  // Every document of a kind, in id order.
  std::vector<Json> ListAll(const std::string& kind);
  void RemovePlayer(const std::string& userId);

  void PutSession(const std::string& tokenHash, const std::string& userId, std::int64_t expires);
  // The player of a live session, none when unknown or expired at `now`.
  std::optional<std::string> SessionUser(const std::string& tokenHash, std::int64_t now);
  void ExpireSessions(const std::string& userId);

  void Link(const std::string& playerId, const std::string& userId);
  std::optional<std::string> LinkedUser(const std::string& playerId);

  struct StoredAnswer {
    int Status;
    std::string Body;
  };
  std::optional<StoredAnswer> Answer(const std::string& userId, const std::string& key);
  void PutAnswer(const std::string& userId, const std::string& key, const StoredAnswer& answer);

  void Begin();
  void Commit();
  void Rollback();

 private:
  class Statement;
  void Exec(const char* sql);
  sqlite3* db_ = nullptr;
};

}  // namespace services
