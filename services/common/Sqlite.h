#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace services {

// One prepared statement, finalized when it goes. A statement that cannot be prepared or a
// step that fails throws std::runtime_error with the database's message.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& Bind(int index, const std::string& text);
  Statement& Bind(int index, std::int64_t value);
  // True while a row is there.
  bool Step();
  // Ready to run again, with no values bound.
  void Reset();
  std::string Text(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_ = nullptr;
};

// Runs `sql`; throws std::runtime_error with the database's message when it fails.
void Exec(sqlite3* db, const char* sql);

// Opens (creating) the SQLite file `path` for use from many threads: checked whole, in WAL
// mode, then `schema` makes its tables. Throws std::runtime_error
// ("<owner>: cannot open PATH: ..." or "<owner>: the database PATH cannot be used: ...").
sqlite3* OpenDatabase(const std::string& path, const std::string& owner, const std::function<void(sqlite3*)>& schema);

}  // namespace services
