#include "services/backend/Store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace services {

class Store::Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db));
    }
  }
  ~Statement() { sqlite3_finalize(statement_); }
  Statement& Bind(const std::string& text) {
    sqlite3_bind_text(statement_, ++index_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(std::int64_t value) {
    sqlite3_bind_int64(statement_, ++index_, value);
    return *this;
  }
  // True while a row is there.
  bool Step() {
    const int code = sqlite3_step(statement_);
    if (code == SQLITE_ROW) return true;
    if (code != SQLITE_DONE) throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db_));
    return false;
  }
  std::string Text(int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  }
  std::int64_t Int(int column) { return sqlite3_column_int64(statement_, column); }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
  int index_ = 0;
};

Store::Store(const std::string& path) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("store: cannot open " + path + ": " + message);
  }
  Exec("PRAGMA journal_mode=WAL");
  Exec("CREATE TABLE IF NOT EXISTS docs (kind TEXT NOT NULL, id TEXT NOT NULL, user_id TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (kind, id))");
  Exec("CREATE INDEX IF NOT EXISTS docs_by_user ON docs (kind, user_id, id)");
  Exec("CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, expires INTEGER NOT NULL)");
  Exec("CREATE TABLE IF NOT EXISTS links (player_id TEXT PRIMARY KEY, user_id TEXT NOT NULL)");
  Exec("CREATE TABLE IF NOT EXISTS answers (user_id TEXT NOT NULL, key TEXT NOT NULL, status INTEGER NOT NULL, body TEXT NOT NULL, PRIMARY KEY (user_id, key))");
}

Store::~Store() { sqlite3_close(db_); }

void Store::Exec(const char* sql) {
  Statement statement(db_, sql);
  while (statement.Step()) {
  }
}

std::optional<Json> Store::Get(const std::string& kind, const std::string& id) {
  Statement s(db_, "SELECT data FROM docs WHERE kind = ? AND id = ?");
  s.Bind(kind).Bind(id);
  if (!s.Step()) return std::nullopt;
  return Json::parse(s.Text(0));
}

void Store::Put(const std::string& kind, const std::string& id, const std::string& userId, const Json& data) {
  Statement s(db_, "INSERT INTO docs (kind, id, user_id, data) VALUES (?, ?, ?, ?) "
                   "ON CONFLICT (kind, id) DO UPDATE SET user_id = excluded.user_id, data = excluded.data");
  s.Bind(kind).Bind(id).Bind(userId).Bind(data.dump());
  s.Step();
}

void Store::Remove(const std::string& kind, const std::string& id) {
  Statement s(db_, "DELETE FROM docs WHERE kind = ? AND id = ?");
  s.Bind(kind).Bind(id);
  s.Step();
}

std::vector<Json> Store::List(const std::string& kind, const std::string& userId) {
  Statement s(db_, "SELECT data FROM docs WHERE kind = ? AND user_id = ? ORDER BY id");
  s.Bind(kind).Bind(userId);
  std::vector<Json> out;
  while (s.Step()) out.push_back(Json::parse(s.Text(0)));
  return out;
}

std::vector<Json> Store::ListAll(const std::string& kind) {
  Statement s(db_, "SELECT data FROM docs WHERE kind = ? ORDER BY id");
  s.Bind(kind);
  std::vector<Json> out;
  while (s.Step()) out.push_back(Json::parse(s.Text(0)));
  return out;
}

void Store::RemovePlayer(const std::string& userId) {
  for (const char* sql : {"DELETE FROM docs WHERE user_id = ?", "DELETE FROM sessions WHERE user_id = ?",
                          "DELETE FROM links WHERE user_id = ?", "DELETE FROM answers WHERE user_id = ?"}) {
    Statement s(db_, sql);
    s.Bind(userId);
    s.Step();
  }
}

void Store::PutSession(const std::string& tokenHash, const std::string& userId, std::int64_t expires) {
  Statement s(db_, "INSERT OR REPLACE INTO sessions (token_hash, user_id, expires) VALUES (?, ?, ?)");
  s.Bind(tokenHash).Bind(userId).Bind(expires);
  s.Step();
}

std::optional<std::string> Store::SessionUser(const std::string& tokenHash, std::int64_t now) {
  Statement s(db_, "SELECT user_id FROM sessions WHERE token_hash = ? AND expires > ?");
  s.Bind(tokenHash).Bind(now);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

void Store::ExpireSessions(const std::string& userId) {
  Statement s(db_, "UPDATE sessions SET expires = 0 WHERE user_id = ?");
  s.Bind(userId);
  s.Step();
}

void Store::Link(const std::string& playerId, const std::string& userId) {
  Statement s(db_, "INSERT OR REPLACE INTO links (player_id, user_id) VALUES (?, ?)");
  s.Bind(playerId).Bind(userId);
  s.Step();
}

std::optional<std::string> Store::LinkedUser(const std::string& playerId) {
  Statement s(db_, "SELECT user_id FROM links WHERE player_id = ?");
  s.Bind(playerId);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

std::optional<Store::StoredAnswer> Store::Answer(const std::string& userId, const std::string& key) {
  Statement s(db_, "SELECT status, body FROM answers WHERE user_id = ? AND key = ?");
  s.Bind(userId).Bind(key);
  if (!s.Step()) return std::nullopt;
  return StoredAnswer{static_cast<int>(s.Int(0)), s.Text(1)};
}

void Store::PutAnswer(const std::string& userId, const std::string& key, const StoredAnswer& answer) {
  Statement s(db_, "INSERT OR REPLACE INTO answers (user_id, key, status, body) VALUES (?, ?, ?, ?)");
  s.Bind(userId).Bind(key).Bind(static_cast<std::int64_t>(answer.Status)).Bind(answer.Body);
  s.Step();
}

void Store::Begin() { Exec("BEGIN IMMEDIATE"); }
void Store::Commit() { Exec("COMMIT"); }
void Store::Rollback() { Exec("ROLLBACK"); }

}  // namespace services
