#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct sqlite3;
struct sqlite3_stmt;

namespace services {

using Json = nlohmann::json;

// Thrown by a write on a connection opened for reading: the request runs again as a write.
struct NeedsWrite {};

// The backend's state in one SQLite file: per-player documents by kind and id, sessions by
// token hash, identity links, the leaderboard's ranks, used receipt transactions and stored
// answers of repeated requests. Prepared statements only, kept per connection. One Store is
// one connection, used by one thread at a time; the file is in WAL mode, so readers on other
// connections never wait for the writer.
class Store {
 public:
  // Throws std::runtime_error when the file cannot be opened or set up, or when `check` finds
  // it damaged (PRAGMA quick_check); the message names the file.
  Store(const std::string& path, bool check);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  std::optional<Json> Get(const std::string& kind, const std::string& id);
  void Put(const std::string& kind, const std::string& id, const std::string& userId, const Json& data);
  void Remove(const std::string& kind, const std::string& id);
  // Documents of one player, in id order.
  std::vector<Json> List(const std::string& kind, const std::string& userId);
  void RemovePlayer(const std::string& userId);

  void PutSession(const std::string& tokenHash, const std::string& userId, std::int64_t expires);
  // The player of a live session, none when unknown or expired at `now`.
  std::optional<std::string> SessionUser(const std::string& tokenHash, std::int64_t now);
  void ExpireSessions(const std::string& userId);

  void Link(const std::string& playerId, const std::string& userId);
  std::optional<std::string> LinkedUser(const std::string& playerId);

  // The leaderboard: one row per player, ordered by medals, most first, then by user id; each
  // row keeps its position among all rows and among its region's.
  struct Rank {
    std::string UserId;
    std::string Name;
    std::int64_t Medals = 0;
    std::string Region;
  };
  // Writes the row's medals and region; a new row's name is empty until it is renamed.
  void PutRank(const Rank& rank);
  void RenameRank(const std::string& userId, const std::string& name);
  // Moves on with every change of a row.
  std::int64_t RanksVersion();
  // The first `count` rows, of one region or (empty) of all.
  std::vector<Rank> TopRanks(const std::string& region, int count);
  // The 1-based position of the player's row among all rows or its region's; none without a row.
  std::optional<std::int64_t> Position(const std::string& userId, bool local);

  // Records a receipt's store transaction; false when it was used before.
  bool UseTransaction(const std::string& transactionId, const std::string& userId);

  struct StoredAnswer {
    std::string Request;  // what the key was first sent with: method, path and a hash of the body
    int Status = 0;
    std::string Body;       // the session token it carried replaced by a mark
    std::string TokenUser;  // the account whose session token it carried
    std::int64_t Created = 0;
  };
  std::optional<StoredAnswer> Answer(const std::string& userId, const std::string& key);
  // Stores the answer and removes every answer created before `expired`.
  void PutAnswer(const std::string& userId, const std::string& key, const StoredAnswer& answer, std::int64_t expired);

  // A read transaction sees one snapshot; a write transaction is the only writer (the caller
  // serialises them) and refuses nothing.
  void BeginRead();
  void BeginWrite();
  void Commit();
  void Rollback();
  // Copies committed pages from the log into the file as far as no reader needs them; commits
  // never do (they would sync the file while holding the writers up). Returns the pages the
  // log holds. `restart` also waits for the readers to leave the log, so the next commit
  // writes it from its start: without one the log grows while writers keep coming. No write
  // transaction may run meanwhile.
  std::int64_t Checkpoint(bool restart = false);

 private:
  class Statement;
  sqlite3_stmt* Prepared(const char* sql);
  void Exec(const char* sql);
  void Writing() const;
  std::optional<Rank> StoredRank(const std::string& userId);
  // Moves the positions of the rows after `rank` by `by`.
  void Shift(const Rank& rank, std::int64_t by);
  void Unrank(const Rank& rank);
  void RanksChanged();
  // The position a row of `rank` takes.
  std::int64_t Place(const Rank& rank, bool local);
  sqlite3* db_ = nullptr;
  std::map<const char*, sqlite3_stmt*> statements_;
  bool writable_ = true;
};

}  // namespace services
