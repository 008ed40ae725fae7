/*
 * Keeps the backend's documents, sessions, player links, receipts, stored answers and leaderboard
 * in one SQLite database. The constructor opens the file, creates what is missing and fills the
 * leaderboard of an older database. Queries go through Statement, which borrows a prepared
 * statement from a cache shared by the whole Store. Callers frame their work with BeginRead or
 * BeginWrite and end it with Commit or Rollback; the methods that change data refuse to run after
 * BeginRead. The leaderboard stores each row's position, so inserting or removing a row also
 * shifts the rows behind it.
 */
#include "services/backend/Store.h"

#include <sqlite3.h>

#include <stdexcept>

namespace services {

// A cached statement, bound and stepped once; reset when it goes out of scope.
class Store::Statement {
 public:
  // The prepared statement is shared by all uses of the same literal. Two live Statements on one
  // literal would overwrite each other's binds and rows, so one must go out of scope before the
  // next is made.
  Statement(Store& store, const char* sql) : db_(store.db_), statement_(store.Prepared(sql)) {}
  ~Statement() {
    // Without the reset, a SELECT left after its first row would keep its read open, and the next
    // user of the cached statement could not bind to it.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  // Parameters are filled from left to right, one per call, so the order of the Bind calls must
  // match the numbering in the SQL.
  Statement& Bind(const std::string& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text. Put binds the temporary result of dump(), which
    // is gone before Step runs.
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
    // Anything but a row or a normal end throws, including a lock that was not released within the
    // busy timeout.
    if (code != SQLITE_DONE) throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db_));
    return false;
  }
  std::string Text(int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    // The length is asked for after the text, so it is the byte count of the UTF-8 form. It also
    // keeps texts with embedded zero bytes whole, and a NULL column becomes an empty string.
    return text == nullptr ? std::string() : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  }
  std::int64_t Int(int column) { return sqlite3_column_int64(statement_, column); }
  // Expects a column that is not NULL, which the docs table guarantees for data.
  Json Document(int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return Json::parse(text, text + sqlite3_column_bytes(statement_, column));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* statement_;
  int index_ = 0;
};

namespace {

// How long a statement waits for another connection's lock before it fails. Checkpoint shortens
// this for a moment and then restores it.
constexpr int BusyMilliseconds = 5000;

bool HasTable(sqlite3* db, const char* name) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", -1, &statement, nullptr);
  // SQLITE_STATIC makes no copy, which is enough here because the name outlives the statement
  // finalized below.
  sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
  const bool found = sqlite3_step(statement) == SQLITE_ROW;
  sqlite3_finalize(statement);
  return found;
}

// Only prepares the query and never runs it: preparing fails when the column does not exist. The
// names are pasted into the SQL, so they must be constants of the program. Finalizing the null
// statement of a failed prepare does nothing.
bool HasColumn(sqlite3* db, const char* table, const char* column) {
  sqlite3_stmt* statement = nullptr;
  const std::string sql = std::string("SELECT ") + column + " FROM " + table + " LIMIT 0";
  const bool found = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
  sqlite3_finalize(statement);
  return found;
}

}  // namespace

Store::Store(const std::string& path, bool check) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. It carries the message and still
    // has to be closed, so the message is copied first.
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("store: cannot open " + path + ": " + message);
  }
  try {
    sqlite3_busy_timeout(db_, BusyMilliseconds);
    if (check) {
      Statement quick(*this, "PRAGMA quick_check");
      std::string problems;
      while (quick.Step()) {
        // A sound database gives the single row "ok". Other rows each describe a problem and are
        // joined with "; ".
        if (quick.Text(0) != "ok") problems += (problems.empty() ? "" : "; ") + quick.Text(0);
      }
      if (!problems.empty()) throw std::runtime_error(problems);
    }
    Exec("PRAGMA journal_mode=WAL");
    // In WAL mode NORMAL writes each commit to the log before COMMIT returns and syncs at
    // checkpoints: a process crash loses nothing committed, only a power cut could.
    Exec("PRAGMA synchronous=NORMAL");
    // Turns off the automatic checkpoints at commit, so while the database is in use the log is
    // copied back by calls to Checkpoint and grows between them.
    Exec("PRAGMA wal_autocheckpoint=0");
    Exec("CREATE TABLE IF NOT EXISTS docs (kind TEXT NOT NULL, id TEXT NOT NULL, user_id TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (kind, id))");
    // Ends in id, so List gets its rows in order straight from the index.
    Exec("CREATE INDEX IF NOT EXISTS docs_by_user ON docs (kind, user_id, id)");
    Exec("CREATE TABLE IF NOT EXISTS sessions (token_hash TEXT PRIMARY KEY, user_id TEXT NOT NULL, expires INTEGER NOT NULL)");
    Exec("CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions (user_id)");
    Exec("CREATE TABLE IF NOT EXISTS links (player_id TEXT PRIMARY KEY, user_id TEXT NOT NULL)");
    Exec("CREATE TABLE IF NOT EXISTS receipts (transaction_id TEXT PRIMARY KEY, user_id TEXT NOT NULL)");
    // Answers stored before they were tied to their request held session tokens: dropped.
    if (HasTable(db_, "answers") && !HasColumn(db_, "answers", "request")) Exec("DROP TABLE answers");
    Exec("CREATE TABLE IF NOT EXISTS answers (user_id TEXT NOT NULL, key TEXT NOT NULL, request TEXT NOT NULL, "
         "status INTEGER NOT NULL, body TEXT NOT NULL, token_user TEXT NOT NULL, created INTEGER NOT NULL, "
         "PRIMARY KEY (user_id, key))");
    Exec("CREATE INDEX IF NOT EXISTS answers_by_age ON answers (created)");
    // Must be asked before the CREATE below, after which the table exists in any case.
    const bool newRanks = !HasTable(db_, "ranks");
    // Each row keeps its positions, globally and in its region, moved as rows come and go.
    Exec("CREATE TABLE IF NOT EXISTS ranks (user_id TEXT PRIMARY KEY, name TEXT NOT NULL, medals INTEGER NOT NULL, "
         "region TEXT NOT NULL, global_position INTEGER NOT NULL, local_position INTEGER NOT NULL)");
    Exec("CREATE INDEX IF NOT EXISTS ranks_global ON ranks (medals DESC, user_id)");
    Exec("CREATE INDEX IF NOT EXISTS ranks_local ON ranks (region, medals DESC, user_id)");
    // The CHECK allows only the row with id 0, so there is a single counter. The insert below
    // leaves an existing counter alone.
    Exec("CREATE TABLE IF NOT EXISTS ranks_version (id INTEGER PRIMARY KEY CHECK (id = 0), version INTEGER NOT NULL)");
    Exec("INSERT OR IGNORE INTO ranks_version (id, version) VALUES (0, 0)");
    if (newRanks) {
      // A database written before the ranks table: filled from the accounts once.
      Exec("INSERT INTO ranks (user_id, name, medals, region, global_position, local_position) "
           "SELECT u.id, COALESCE(json_extract(s.data, '$.userName'), ''), COALESCE(json_extract(u.data, '$.medals'), 0), "
           "COALESCE(json_extract(u.data, '$.region'), ''), 0, 0 FROM docs u "
           "LEFT JOIN docs s ON s.kind = 'settings' AND s.id = u.id WHERE u.kind = 'user'");
      // Numbers the rows by medals, highest first, with ties in order of user id. Medals of 900
      // for a, 700 for b and 700 for c become positions 1, 2 and 3; the regional number starts at
      // 1 again in each region.
      Exec("WITH ordered AS (SELECT user_id, ROW_NUMBER() OVER (ORDER BY medals DESC, user_id) AS g, "
           "ROW_NUMBER() OVER (PARTITION BY region ORDER BY medals DESC, user_id) AS l FROM ranks) "
           "UPDATE ranks SET global_position = ordered.g, local_position = ordered.l FROM ordered "
           "WHERE ordered.user_id = ranks.user_id");
    }
  } catch (const std::exception& error) {
    // The destructor does not run when a constructor throws, so the statements and the handle are
    // released here. Statements go first, since SQLite will not close a connection that still has
    // some.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
    throw std::runtime_error("store: " + path + ": " + error.what());
  }
}

Store::~Store() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  sqlite3_close(db_);
}

// Compiles a statement at its first use and returns the same one afterwards. The pointer stays
// owned by the cache, so callers reset it but must not finalize it.
sqlite3_stmt* Store::Prepared(const char* sql) {
  // Keyed by the text's address: every statement is a literal.
  auto& statement = statements_[sql];
  if (statement == nullptr && sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
    // Removes the empty entry that the lookup above has just inserted.
    statements_.erase(sql);
    throw std::runtime_error(std::string("store: ") + sqlite3_errmsg(db_));
  }
  return statement;
}

// For SQL without parameters or wanted rows; it bypasses the statement cache.
void Store::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    // The message is copied before SQLite's buffer is freed. It has no "store: " prefix, as the
    // constructor adds its own along with the path.
    const std::string message = error ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw std::runtime_error(message);
  }
}

// The writing methods call this before touching any row, so NeedsWrite leaves the transaction
// unchanged. Shift, Unrank and RanksChanged do not check for themselves and rely on their callers
// having done so.
void Store::Writing() const {
  if (!writable_) throw NeedsWrite{};
}

std::optional<Json> Store::Get(const std::string& kind, const std::string& id) {
  Statement s(*this, "SELECT data FROM docs WHERE kind = ? AND id = ?");
  s.Bind(kind).Bind(id);
  if (!s.Step()) return std::nullopt;
  return s.Document(0);
}

// Inserts or overwrites the document with this kind and id. Overwriting also moves it to the given
// user, which changes whose List it appears in.
void Store::Put(const std::string& kind, const std::string& id, const std::string& userId, const Json& data) {
  Writing();
  Statement s(*this, "INSERT INTO docs (kind, id, user_id, data) VALUES (?, ?, ?, ?) "
                     "ON CONFLICT (kind, id) DO UPDATE SET user_id = excluded.user_id, data = excluded.data");
  s.Bind(kind).Bind(id).Bind(userId).Bind(data.dump());
  s.Step();
}

void Store::Remove(const std::string& kind, const std::string& id) {
  Writing();
  Statement s(*this, "DELETE FROM docs WHERE kind = ? AND id = ?");
  s.Bind(kind).Bind(id);
  s.Step();
}

std::vector<Json> Store::List(const std::string& kind, const std::string& userId) {
  Statement s(*this, "SELECT data FROM docs WHERE kind = ? AND user_id = ? ORDER BY id");
  s.Bind(kind).Bind(userId);
  std::vector<Json> out;
  while (s.Step()) out.push_back(s.Document(0));
  return out;
}

// Deletes the player's rows table by table. Receipts are not among them, so a transaction used by
// a removed player stays used.
void Store::RemovePlayer(const std::string& userId) {
  Writing();
  static const char* const statements[] = {
      "DELETE FROM docs WHERE user_id = ?", "DELETE FROM sessions WHERE user_id = ?", "DELETE FROM links WHERE user_id = ?",
      "DELETE FROM answers WHERE user_id = ?"};
  for (const char* sql : statements) {
    Statement s(*this, sql);
    s.Bind(userId);
    s.Step();
  }
  // A plain DELETE would leave a gap in the positions, so the rank goes through Unrank, which
  // moves the rows behind it up.
  if (auto rank = StoredRank(userId)) Unrank(*rank);
}

void Store::PutSession(const std::string& tokenHash, const std::string& userId, std::int64_t expires) {
  Writing();
  // Storing a known token hash again replaces its user and expiry.
  Statement s(*this, "INSERT OR REPLACE INTO sessions (token_hash, user_id, expires) VALUES (?, ?, ?)");
  s.Bind(tokenHash).Bind(userId).Bind(expires);
  s.Step();
}

std::optional<std::string> Store::SessionUser(const std::string& tokenHash, std::int64_t now) {
  // The comparison is strict: a session expiring exactly at now is already over.
  Statement s(*this, "SELECT user_id FROM sessions WHERE token_hash = ? AND expires > ?");
  s.Bind(tokenHash).Bind(now);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

void Store::ExpireSessions(const std::string& userId) {
  Writing();
  // Expiry 0 makes SessionUser reject the sessions for any positive time. The rows themselves stay
  // in the table.
  Statement s(*this, "UPDATE sessions SET expires = 0 WHERE user_id = ?");
  s.Bind(userId);
  s.Step();
}

void Store::Link(const std::string& playerId, const std::string& userId) {
  Writing();
  // A player id leads to one user, and linking it again replaces the former user. Several player
  // ids may lead to the same user.
  Statement s(*this, "INSERT OR REPLACE INTO links (player_id, user_id) VALUES (?, ?)");
  s.Bind(playerId).Bind(userId);
  s.Step();
}

std::optional<std::string> Store::LinkedUser(const std::string& playerId) {
  Statement s(*this, "SELECT user_id FROM links WHERE player_id = ?");
  s.Bind(playerId);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

std::optional<Store::Rank> Store::StoredRank(const std::string& userId) {
  Statement s(*this, "SELECT name, medals, region FROM ranks WHERE user_id = ?");
  s.Bind(userId);
  if (!s.Step()) return std::nullopt;
  return Rank{userId, s.Text(0), s.Int(1), s.Text(2)};
}

// Moves the rows that sort behind the given rank, by +1 to make room or by -1 to close a gap. For
// user c with 700 medals these are the rows with 700 medals and an id above c, and those with
// fewer than 700. The first two statements do this globally, the last two within the region.
// Comparisons are strict, so a row for the rank itself is not moved.
void Store::Shift(const Rank& rank, std::int64_t by) {
  static const char* const statements[] = {
      "UPDATE ranks SET global_position = global_position + ?1 WHERE medals = ?2 AND user_id > ?3 AND ?4 = ?4",
      "UPDATE ranks SET global_position = global_position + ?1 WHERE medals < ?2 AND ?3 = ?3 AND ?4 = ?4",
      "UPDATE ranks SET local_position = local_position + ?1 WHERE region = ?4 AND medals = ?2 AND user_id > ?3",
      "UPDATE ranks SET local_position = local_position + ?1 WHERE region = ?4 AND medals < ?2 AND ?3 = ?3"};
  for (const char* sql : statements) {
    Statement s(*this, sql);
    s.Bind(by).Bind(rank.Medals).Bind(rank.UserId).Bind(rank.Region);
    s.Step();
  }
}

// Needs the rank as it is stored, not a new one, because its medals and region decide which rows
// move. Removing position 2 of 4 turns 3 into 2 and 4 into 3.
void Store::Unrank(const Rank& rank) {
  Shift(rank, -1);
  Statement s(*this, "DELETE FROM ranks WHERE user_id = ?");
  s.Bind(rank.UserId);
  s.Step();
  RanksChanged();
}

void Store::RanksChanged() {
  Statement s(*this, "UPDATE ranks_version SET version = version + 1 WHERE id = 0");
  s.Step();
}

// Lets a caller tell whether the leaderboard has changed since an earlier look. Compare for
// equality only, since one change can raise it by more than 1.
std::int64_t Store::RanksVersion() {
  Statement s(*this, "SELECT version FROM ranks_version WHERE id = 0");
  return s.Step() ? s.Int(0) : 0;
}

// Finds the position a rank would take: one more than that of the row just before it. With a 900,
// b 700 and d 700 at positions 1 to 3, user c with 700 follows b and gets 3, a user with 800
// follows a and gets 2, and one with 1000 has nobody before it and gets 1. The user's own old row
// must already be gone, or it could be counted as the predecessor.
std::int64_t Store::Place(const Rank& rank, bool local) {
  // The row just before it: the last of its medals with a lower id, else the last with more medals.
  {
    Statement s(*this, local ? "SELECT local_position FROM ranks WHERE region = ?3 AND medals = ?1 AND user_id < ?2 ORDER BY user_id DESC LIMIT 1"
                             : "SELECT global_position FROM ranks WHERE medals = ?1 AND user_id < ?2 AND ?3 = ?3 ORDER BY user_id DESC LIMIT 1");
    s.Bind(rank.Medals).Bind(rank.UserId).Bind(rank.Region);
    if (s.Step()) return s.Int(0) + 1;
  }
  // Ascending medals give the smallest count above the rank's, and the descending id gives the
  // last user within that tie.
  Statement s(*this, local ? "SELECT local_position FROM ranks WHERE region = ?2 AND medals > ?1 ORDER BY medals, user_id DESC LIMIT 1"
                           : "SELECT global_position FROM ranks WHERE medals > ?1 AND ?2 = ?2 ORDER BY medals, user_id DESC LIMIT 1");
  s.Bind(rank.Medals).Bind(rank.Region);
  return s.Step() ? s.Int(0) + 1 : 1;
}

// A changed rank is removed and inserted again. With a 900, b 700 and c 600, raising c to 800
// first removes c, then finds position 2 behind a, shifts b from 2 to 3 and inserts c at 2.
void Store::PutRank(const Rank& rank) {
  Writing();
  std::string name;
  if (auto stored = StoredRank(rank.UserId)) {
    // Unchanged medals and region leave the table and its version alone.
    if (stored->Medals == rank.Medals && stored->Region == rank.Region) return;
    // The stored name is carried over and the one in the argument is ignored. A new row starts
    // without a name until RenameRank sets it.
    name = stored->Name;
    Unrank(*stored);
  }
  const std::int64_t global = Place(rank, false), local = Place(rank, true);
  Shift(rank, 1);
  Statement s(*this, "INSERT INTO ranks (user_id, name, medals, region, global_position, local_position) VALUES (?, ?, ?, ?, ?, ?)");
  s.Bind(rank.UserId).Bind(name).Bind(rank.Medals).Bind(rank.Region).Bind(global).Bind(local);
  s.Step();
  // A moved rank raises the version twice, once in Unrank and once here.
  RanksChanged();
}

void Store::RenameRank(const std::string& userId, const std::string& name) {
  Writing();
  // Skips a row that already has this name, so the change count below is 0 and the version stays.
  // It is also 0 for a user without a rank.
  Statement s(*this, "UPDATE ranks SET name = ? WHERE user_id = ? AND name <> ?");
  s.Bind(name).Bind(userId).Bind(name);
  s.Step();
  if (sqlite3_changes(db_) > 0) RanksChanged();
}

std::vector<Store::Rank> Store::TopRanks(const std::string& region, int count) {
  // An empty region asks for the global list. That query takes the region as a parameter too, so
  // both get the same two binds. A count of 0 gives no rows, while SQLite reads a negative one as
  // no limit.
  Statement s(*this, region.empty()
                         ? "SELECT user_id, name, medals, region FROM ranks WHERE ? = '' ORDER BY medals DESC, user_id LIMIT ?"
                         : "SELECT user_id, name, medals, region FROM ranks WHERE region = ? ORDER BY medals DESC, user_id LIMIT ?");
  s.Bind(region).Bind(static_cast<std::int64_t>(count));
  std::vector<Rank> out;
  while (s.Step()) out.push_back({s.Text(0), s.Text(1), s.Int(2), s.Text(3)});
  return out;
}

// Reads the stored number instead of counting rows, which is why each change to ranks has to keep
// the positions up to date. A user without a rank yields nullopt.
std::optional<std::int64_t> Store::Position(const std::string& userId, bool local) {
  Statement s(*this, local ? "SELECT local_position FROM ranks WHERE user_id = ?" : "SELECT global_position FROM ranks WHERE user_id = ?");
  s.Bind(userId);
  if (!s.Step()) return std::nullopt;
  return s.Int(0);
}

// The primary key decides: a new id inserts one row and returns true, while a known id is ignored,
// changes no row and returns false. Test and insert are one statement, so two callers cannot both
// succeed with the same id.
bool Store::UseTransaction(const std::string& transactionId, const std::string& userId) {
  Writing();
  Statement s(*this, "INSERT OR IGNORE INTO receipts (transaction_id, user_id) VALUES (?, ?)");
  s.Bind(transactionId).Bind(userId);
  s.Step();
  return sqlite3_changes(db_) == 1;
}

// Answers are kept per user and key. The request stored with them lets the caller see whether the
// key was used for the same request.
std::optional<Store::StoredAnswer> Store::Answer(const std::string& userId, const std::string& key) {
  Statement s(*this, "SELECT request, status, body, token_user, created FROM answers WHERE user_id = ? AND key = ?");
  s.Bind(userId).Bind(key);
  if (!s.Step()) return std::nullopt;
  return StoredAnswer{s.Text(0), static_cast<int>(s.Int(1)), s.Text(2), s.Text(3), s.Int(4)};
}

void Store::PutAnswer(const std::string& userId, const std::string& key, const StoredAnswer& answer, std::int64_t expired) {
  Writing();
  {
    // Each store also clears old answers, for all users and not just this one. An answer created
    // exactly at the expired time is kept.
    Statement s(*this, "DELETE FROM answers WHERE created < ?");
    s.Bind(expired);
    s.Step();
  }
  Statement s(*this, "INSERT OR REPLACE INTO answers (user_id, key, request, status, body, token_user, created) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?)");
  s.Bind(userId).Bind(key).Bind(answer.Request).Bind(static_cast<std::int64_t>(answer.Status)).Bind(answer.Body);
  s.Bind(answer.TokenUser).Bind(answer.Created);
  s.Step();
}

void Store::BeginRead() {
  // DEFERRED takes no lock yet; the transaction's view of the data is fixed at its first read.
  Exec("BEGIN DEFERRED");
  // Set after BEGIN has succeeded, so a failed begin leaves the flag as it was.
  writable_ = false;
}

void Store::BeginWrite() {
  // IMMEDIATE takes the write lock at once, waiting up to the busy timeout. A transaction that
  // started as a reader and wrote later could instead fail halfway because another writer got in
  // between.
  Exec("BEGIN IMMEDIATE");
  writable_ = true;
}

// Leaves writable_ as it is; the next BeginRead or BeginWrite sets it.
void Store::Commit() { Exec("COMMIT"); }

// Copies the log back into the database file. The passive form copies what it can without waiting,
// while the restart form also waits for readers so that the next writer can start the log from its
// beginning. Returns the log's size in frames, not how many were copied.
std::int64_t Store::Checkpoint(bool restart) {
  int logged = 0, copied = 0;
  // A restart holds the writers up: it waits for the readers briefly, else the next one tries.
  if (restart) sqlite3_busy_timeout(db_, 10);
  const int code = sqlite3_wal_checkpoint_v2(db_, nullptr, restart ? SQLITE_CHECKPOINT_RESTART : SQLITE_CHECKPOINT_PASSIVE,
                                             &logged, &copied);
  // Restored before the result is looked at, so that a throw cannot leave this connection with the
  // short wait.
  if (restart) sqlite3_busy_timeout(db_, BusyMilliseconds);
  // A busy database is no failure here: the rest of the log stays for a later call.
  if (code != SQLITE_OK && sqlite3_errcode(db_) != SQLITE_BUSY) throw std::runtime_error(sqlite3_errmsg(db_));
  return logged;
}

void Store::Rollback() {
  // SQLite ends the transaction itself after some errors, and ROLLBACK without an open one would
  // fail. Autocommit is off only while a transaction is open.
  if (!sqlite3_get_autocommit(db_)) Exec("ROLLBACK");
}

}  // namespace services
