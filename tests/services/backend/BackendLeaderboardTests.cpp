/*
 * Starts a backend on a database laid down in its older form and checks the leaderboard it answers
 * from it. Configure writes the accounts straight through SQLite, so the test covers both the
 * carrying over of old rows and the ranking. One long test then follows a single board through a
 * rename, a sign-up and a deletion. Each step counts on the accounts left by the step before, so
 * the order matters.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "client/backend/RoutesUrl.h"
#include "tests/services/backend/BackendFixture.h"

namespace backend_tests {
namespace {

using namespace backend;
using services::Json;

// A database written before the leaderboard had its own table: accounts with their medals and
// regions, and their names in the settings.
class BackendLeaderboardTest : public BackendTest {
 protected:
  void Configure(services::BackendOptions&) override {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(database.Path.c_str(), &db), SQLITE_OK);
    std::string sql =
        "CREATE TABLE docs (kind TEXT NOT NULL, id TEXT NOT NULL, user_id TEXT NOT NULL, data TEXT NOT NULL, PRIMARY KEY (kind, id));"
        "CREATE TABLE answers (user_id TEXT NOT NULL, key TEXT NOT NULL, status INTEGER NOT NULL, body TEXT NOT NULL, PRIMARY KEY (user_id, key));"
        "INSERT INTO answers VALUES ('a', 'k', 200, '{\"token\": \"raw\"}');";
    struct Old {
      const char* id;
      int medals;
      const char* region;
      const char* name;
    };
    // The ids run against the medals: "a-low" has the first id but only 5 medals. The two accounts
    // with 40 share a region as well, so only the id can order them.
    for (const Old& old : {Old{"a-low", 5, "eu", "Low"}, Old{"b-top", 90, "us", "Top"}, Old{"c-tie", 40, "eu", "TieC"},
                           Old{"d-tie", 40, "eu", "TieD"}, Old{"e-none", 0, "eu", "None"}}) {
      const Json user = {{"_id", old.id}, {"medals", old.medals}, {"region", old.region}};
      const Json settings = {{"userName", old.name}};
      // The JSON sits inside single-quoted SQL text, which works because it quotes with double
      // quotes and no name here holds an apostrophe.
      sql += "INSERT INTO docs VALUES ('user', '" + std::string(old.id) + "', '" + old.id + "', '" + user.dump() + "');";
      sql += "INSERT INTO docs VALUES ('settings', '" + std::string(old.id) + "', '" + old.id + "', '" + settings.dump() + "');";
    }
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  }
};

std::vector<std::string> Names(const Json& board) {
  std::vector<std::string> names;
  for (const auto& row : board["users"]) names.push_back(row["userName"]);
  return names;
}

TEST_F(BackendLeaderboardTest, RanksByMedalsThenIdGloballyAndByRegion) {
  const Player p = SignUp("player-l");  // 0 medals, region "eu", an id after every old one
  const auto answer = Send("GET", "logic/leaderboard-ui/" + p.UserId, std::nullopt, p.Token);
  ASSERT_EQ(answer.StatusCode, 200);
  const Json board = Json::parse(*answer.Body);
  // "None" and the new player both have 0 medals, so the later id puts the player last. "Top" is
  // in "us" and drops out of the local board, leaving five rows.
  EXPECT_EQ(Names(board["leaderboardGlobal"]), (std::vector<std::string>{"Top", "TieC", "TieD", "Low", "None", "Player"}));
  EXPECT_EQ(Names(board["leaderboardLocal"]), (std::vector<std::string>{"TieC", "TieD", "Low", "None", "Player"}));
  EXPECT_EQ(board["leaderboardLocal"]["region"], "eu");
  EXPECT_EQ(board["leaderboardGlobal"]["users"][0]["medals"], 90);
  EXPECT_EQ(board["currentPositionGlobal"], 6);
  EXPECT_EQ(board["currentPositionLocal"], 5);

  // A new name is on the board at once.
  ASSERT_EQ(Send("PUT", "settings/edit", Json{{"changeName", true}, {"userName", "Zed"}}.dump(), p.Token).StatusCode, 200);
  const Json renamed = Json::parse(*Send("GET", "logic/leaderboard-ui/" + p.UserId, std::nullopt, p.Token).Body);
  EXPECT_EQ(Names(renamed["leaderboardGlobal"]).back(), "Zed");
  // The typed client reads it.
  const auto read = Await(provider.GetLeaderboardUi(RoutesUrl::URL_LEADERBOARD_UI, p.Token, p.UserId));
  ASSERT_EQ(read.status, ResultType::Success) << read.error.response;
  EXPECT_EQ(read.leaderboardUiData->currentPositionGlobal, 6);

  // Positions move as accounts come and go.
  const Player later = SignUp("player-z");
  auto positions = [&](const Player& who) {
    const Json board = Json::parse(*Send("GET", "logic/leaderboard-ui/" + who.UserId, std::nullopt, who.Token).Body);
    return std::pair{board["currentPositionGlobal"].get<int>(), board["currentPositionLocal"].get<int>()};
  };
  // The second account also has 0 medals and a later id, so it stands behind the first one: 7
  // globally, 6 in "eu".
  EXPECT_EQ(positions(later), (std::pair{7, 6}));
  ASSERT_EQ(Send("DELETE", "privacy-framework/coordinated-deletion-system", std::nullopt, p.Token).StatusCode, 200);
  const auto status = Json::parse(*Send("GET", "privacy-framework/user", std::nullopt, p.Token).Body);
  // Deletion is scheduled, not immediate; moving the clock to the scheduled time makes it due.
  server->SetClock(status["scheduleTime"].get<std::int64_t>());
  EXPECT_EQ(Send("POST", "users/user-token", "playerId=player-l&unity-token=" + testidentity::Mint("player-l"), "", "application/x-www-form-urlencoded")
                .StatusCode,
            404) << "the account is removed";
  // Signing up with the same player id reaches the same account, now one place higher on both
  // boards.
  EXPECT_EQ(positions(SignUp("player-z")), (std::pair{6, 5})) << "a new session, a month on";

  // The old stored answers, which held tokens, are gone.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(database.Path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM answers", -1, &statement, nullptr);
  // A failed prepare leaves the statement null, and stepping that does not give SQLITE_ROW, so
  // this check covers the prepare too.
  ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(statement, 0), 0);
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

}  // namespace
}  // namespace backend_tests
