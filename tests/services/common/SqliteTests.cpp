/*
 * Checks the thin layer over SQLite: opening a database with a schema callback, running
 * statements, and the messages of a failed open. Each test works on real files in a temporary
 * folder of its own, which is removed afterwards. Statements live in inner blocks so that they end
 * before their connection is closed by hand.
 */
#include "services/common/Sqlite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

class SqliteFile : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep parallel runs apart. A folder left by an earlier run
    // with the same id is removed first, so a test starts with no database.
    folder_ = fs::temp_directory_path() / ("service-sqlite-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  // The message OpenDatabase throws, or "" when it opens.
  static std::string OpenError(const std::string& path, const std::function<void(sqlite3*)>& schema) {
    try {
      // The returned connection belongs to the caller, so a successful open is closed at once.
      sqlite3_close(services::OpenDatabase(path, "owner", schema));
      return "";
    } catch (const std::runtime_error& error) {
      return error.what();
    }
  }

  fs::path folder_;
};

TEST_F(SqliteFile, OpensWithItsSchemaAndKeepsTextsWhole) {
  const auto schema = [](sqlite3* db) { services::Exec(db, "CREATE TABLE IF NOT EXISTS t (n INTEGER, s TEXT)"); };
  sqlite3* db = services::OpenDatabase(Path("a.db"), "owner", schema);
  {
    // sqlite3_close refuses while a statement is still unfinalized, hence the block around these
    // three. The journal mode is asked for here because the test itself never sets it.
    services::Statement mode(db, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ(mode.Text(0), "wal");
    services::Statement insert(db, "INSERT INTO t (n, s) VALUES (?, ?)");
    // The length is given because the literal would otherwise end at its zero byte; the text must
    // come back with all 3 bytes.
    const std::string withNul("a\0b", 3);
    // 1 << 40 is 1099511627776, too large for 32 bits, so a narrowed binding would show in the
    // text read below.
    insert.Bind(1, std::int64_t{1} << 40).Bind(2, withNul).Step();
    insert.Reset();
    // Reset clears the values too: the second row holds nulls.
    insert.Step();
    services::Statement select(db, "SELECT n, s FROM t ORDER BY rowid");
    ASSERT_TRUE(select.Step());
    EXPECT_EQ(select.Text(0), "1099511627776");
    EXPECT_EQ(select.Text(1), withNul);
    ASSERT_TRUE(select.Step());
    // A null column reads as an empty string, so Text alone does not tell the two apart.
    EXPECT_EQ(select.Text(1), "");
    EXPECT_FALSE(select.Step());
  }
  EXPECT_THROW(services::Statement(db, "SELECT FROM nowhere"), std::runtime_error);
  EXPECT_THROW(services::Exec(db, "INSERT INTO missing VALUES (1)"), std::runtime_error);
  sqlite3_close(db);
  // Opened again, the schema's IF NOT EXISTS keeps the rows.
  db = services::OpenDatabase(Path("a.db"), "owner", schema);
  {
    services::Statement count(db, "SELECT count(*) FROM t");
    ASSERT_TRUE(count.Step());
    EXPECT_EQ(count.Text(0), "2");
  }
  sqlite3_close(db);
}

TEST_F(SqliteFile, SaysWhyAFileCannotBeUsed) {
  const auto none = [](sqlite3*) {};
  const std::string missingFolder = Path("no/such/folder/a.db");
  // rfind with position 0 matches only at the start, so this is a prefix check. The tail after the
  // colon is left open.
  EXPECT_EQ(OpenError(missingFolder, none).rfind("owner: cannot open " + missingFolder + ": ", 0), 0u) << OpenError(missingFolder, none);

  const std::string garbage = Path("garbage.db");
  // SQLite reads a file's header only when it is first used, so this file opens and fails later,
  // with "cannot be used" instead of "cannot open".
  std::ofstream(garbage) << std::string(4096, 'x');
  EXPECT_EQ(OpenError(garbage, none).rfind("owner: the database " + garbage + " cannot be used: ", 0), 0u) << OpenError(garbage, none);

  const auto failing = [](sqlite3* db) { services::Exec(db, "CREATE TABLE broken ("); };
  const std::string fine = Path("fine.db");
  EXPECT_EQ(OpenError(fine, failing).rfind("owner: the database " + fine + " cannot be used: ", 0), 0u) << OpenError(fine, failing);
  // The failed schema leaves the file usable: the same path opens with a schema that does nothing.
  EXPECT_EQ(OpenError(fine, none), "");
}

}  // namespace
