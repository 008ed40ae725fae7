/*
 * Wraps SQLite's C calls so that a failed prepare, step or exec becomes a std::runtime_error. A
 * Statement is prepared on construction, then bound, stepped and read column by column.
 * OpenDatabase returns a raw handle that its caller must close, once the statements on it are
 * gone.
 */
#include "services/common/Sqlite.h"

#include <sqlite3.h>

#include <stdexcept>

namespace services {

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
  if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db));
}

Statement::~Statement() { sqlite3_finalize(statement_); }

// Indexes count from 1 here, but from 0 in Text. SQLITE_TRANSIENT makes SQLite copy the text, so a
// temporary may go before Step.
Statement& Statement::Bind(int index, const std::string& text) {
  sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(statement_, index, value);
  return *this;
}

bool Statement::Step() {
  const int status = sqlite3_step(statement_);
  if (status == SQLITE_ROW) return true;
  if (status != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db_));
  return false;
}

void Statement::Reset() {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

std::string Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  // NULL reads as an empty string. The byte count keeps text after an embedded zero byte.
  return text != nullptr ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

void Exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error != nullptr ? error : "error";
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

sqlite3* OpenDatabase(const std::string& path, const std::string& owner, const std::function<void(sqlite3*)>& schema) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    // A failed open usually still yields a handle, which must be closed; the message is copied
    // first because it belongs to that handle.
    const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error(owner + ": cannot open " + path + ": " + message);
  }
  try {
    sqlite3_busy_timeout(db, 5000);
    {
      Statement check(db, "PRAGMA quick_check");
      if (!check.Step() || check.Text(0) != "ok") throw std::runtime_error("damaged");
    }
    Exec(db, "PRAGMA journal_mode=WAL");
    Exec(db, "PRAGMA synchronous=NORMAL");
    schema(db);
  } catch (const std::exception& error) {
    sqlite3_close(db);
    throw std::runtime_error(owner + ": the database " + path + " cannot be used: " + error.what());
  }
  return db;
}

}  // namespace services
