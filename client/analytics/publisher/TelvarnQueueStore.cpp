#include "client/analytics/publisher/TelvarnQueueStore.h"

#include <sqlite3.h>

namespace client::telvarn {
namespace {

struct Statement {
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  void Bind(int i, std::int64_t v) { sqlite3_bind_int64(stmt, i, v); }
  void Bind(int i, const std::string& v) {
    sqlite3_bind_text(stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  std::string Text(int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))) : std::string();
  }
  sqlite3_stmt* stmt = nullptr;
};

StoredEvent Read(Statement& s) {
  StoredEvent e;
  e.id = sqlite3_column_int64(s.stmt, 0);
  e.globalParametersJson = s.Text(1);
  e.type = s.Text(2);
  e.json = s.Text(3);
  e.timeCreated = sqlite3_column_int64(s.stmt, 4);
  return e;
}

}  // namespace

TelvarnQueueStore::~TelvarnQueueStore() {
  if (db_ != nullptr) sqlite3_close(db_);
}

bool TelvarnQueueStore::Exec(const char* sql) const {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool TelvarnQueueStore::Open(const std::filesystem::path& path, std::string& error) {
  std::lock_guard lock(mutex_);
  if (db_ != nullptr) return true;
  if (sqlite3_open(path.string().c_str(), &db_) != SQLITE_OK) {
    error = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  const bool ok = Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=FULL") &&
                  Exec("CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY AUTOINCREMENT, position INTEGER NOT NULL,"
                       " global_parameters TEXT NOT NULL, type TEXT NOT NULL, json TEXT NOT NULL,"
                       " time_created INTEGER NOT NULL, in_flight INTEGER NOT NULL DEFAULT 0,"
                       " crashes INTEGER NOT NULL DEFAULT 0)") &&
                  Exec("BEGIN IMMEDIATE") &&
                  Exec("UPDATE events SET in_flight=0, crashes=crashes+1 WHERE in_flight=1") &&
                  Exec(("DELETE FROM events WHERE crashes>" + std::to_string(kMaxCrashResends)).c_str()) &&
                  Exec("COMMIT");
  if (!ok) {
    error = sqlite3_errmsg(db_);
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  return true;
}

bool TelvarnQueueStore::IsOpen() const {
  std::lock_guard lock(mutex_);
  return db_ != nullptr;
}

std::int64_t TelvarnQueueStore::Append(const StoredEvent& event, bool inFlight) {
  std::lock_guard lock(mutex_);
  if (db_ == nullptr) return 0;
  Statement s(db_,
              "INSERT INTO events(position, global_parameters, type, json, time_created, in_flight)"
              " VALUES((SELECT IFNULL(MAX(position), 0) + 1 FROM events), ?, ?, ?, ?, ?)");
  s.Bind(1, event.globalParametersJson);
  s.Bind(2, event.type);
  s.Bind(3, event.json);
  s.Bind(4, event.timeCreated);
  s.Bind(5, static_cast<std::int64_t>(inFlight ? 1 : 0));
  if (sqlite3_step(s.stmt) != SQLITE_DONE) return 0;
  return sqlite3_last_insert_rowid(db_);
}

std::vector<StoredEvent> TelvarnQueueStore::TakePackage(std::size_t n) {
  std::lock_guard lock(mutex_);
  std::vector<StoredEvent> package;
  if (db_ == nullptr || n == 0) return package;
  {
    Statement s(db_,
                "SELECT id, global_parameters, type, json, time_created FROM events WHERE in_flight=0"
                " ORDER BY position LIMIT ?");
    s.Bind(1, static_cast<std::int64_t>(n));
    while (sqlite3_step(s.stmt) == SQLITE_ROW) {
      StoredEvent e = Read(s);
      if (!package.empty() && e.globalParametersJson != package.front().globalParametersJson) break;
      package.push_back(std::move(e));
    }
  }
  Exec("BEGIN IMMEDIATE");
  for (const StoredEvent& e : package) {
    Statement u(db_, "UPDATE events SET in_flight=1 WHERE id=?");
    u.Bind(1, e.id);
    sqlite3_step(u.stmt);
  }
  Exec("COMMIT");
  return package;
}

void TelvarnQueueStore::PutBackFront(const std::vector<StoredEvent>& events) {
  std::lock_guard lock(mutex_);
  if (db_ == nullptr || events.empty()) return;
  Exec("BEGIN IMMEDIATE");
  std::int64_t front = 0;
  {
    Statement s(db_, "SELECT IFNULL(MIN(position), 0) FROM events");
    if (sqlite3_step(s.stmt) == SQLITE_ROW) front = sqlite3_column_int64(s.stmt, 0);
  }
  std::int64_t position = front - static_cast<std::int64_t>(events.size());
  for (const StoredEvent& e : events) {
    Statement u(db_, "UPDATE events SET in_flight=0, position=? WHERE id=?");
    u.Bind(1, position++);
    u.Bind(2, e.id);
    sqlite3_step(u.stmt);
  }
  Exec("COMMIT");
}

void TelvarnQueueStore::Remove(const std::vector<StoredEvent>& events) {
  std::lock_guard lock(mutex_);
  if (db_ == nullptr || events.empty()) return;
  Exec("BEGIN IMMEDIATE");
  for (const StoredEvent& e : events) {
    Statement d(db_, "DELETE FROM events WHERE id=?");
    d.Bind(1, e.id);
    sqlite3_step(d.stmt);
  }
  Exec("COMMIT");
}

std::size_t TelvarnQueueStore::Count() const {
  std::lock_guard lock(mutex_);
  if (db_ == nullptr) return 0;
  Statement s(db_, "SELECT COUNT(*) FROM events");
  return sqlite3_step(s.stmt) == SQLITE_ROW ? static_cast<std::size_t>(sqlite3_column_int64(s.stmt, 0)) : 0;
}

std::vector<StoredEvent> TelvarnQueueStore::All() const {
  std::lock_guard lock(mutex_);
  std::vector<StoredEvent> all;
  if (db_ == nullptr) return all;
  Statement s(db_, "SELECT id, global_parameters, type, json, time_created FROM events ORDER BY position");
  while (sqlite3_step(s.stmt) == SQLITE_ROW) all.push_back(Read(s));
  return all;
}

}  // namespace client::telvarn
