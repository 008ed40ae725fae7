// The test hook that writes a player's trophies and experience: level and arena follow as they
// do at a match end, and nobody else's record moves.
#include <gtest/gtest.h>

#include <string>

#include "tests/services/backend/BackendFixture.h"

namespace backend_tests {
namespace {

using services::Json;

class BackendProgressHookTest : public BackendTest {
 protected:
  Json UserDocument(const Player& p) { return server->Document("user", p.UserId).value_or(Json::object()); }
};

// The seeded road: arena-1 0..399, arena-2 400..3999, the colosseum from 4000; levels 2 and 3 at
// 50 and 150 experience.
TEST_F(BackendProgressHookTest, TrophiesMoveTheArenaAndExperienceRaisesTheLevel) {
  struct Case {
    int Trophies, Experience;
    const char* Arena;
    int Level;
  };
  const Case cases[] = {
      {0, 0, "arena-1", 1},
      {399, 49, "arena-1", 1},             // just below the next arena and the next step
      {400, 50, "arena-2", 2},             // exactly at both
      {3999, 149, "arena-2", 2},
      {4000, 150, "arena-colosseum", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Trophies) + " trophies, " + std::to_string(c.Experience) + " xp");
    const Player p = SignUp("progress-" + std::to_string(c.Trophies));
    ASSERT_TRUE(server->SetPlayerProgress(p.UserId, c.Trophies, c.Experience));
    const Json user = UserDocument(p);
    EXPECT_EQ(user.value("trophies", -1), c.Trophies);
    EXPECT_EQ(user.value("playerXP", -1), c.Experience);
    EXPECT_EQ(user.value("currentArena", ""), c.Arena);
    EXPECT_EQ(user.value("playerLevel", 0), c.Level);
  }
}

TEST_F(BackendProgressHookTest, FallingBackMovesTheArenaButKeepsTheLevelAsAMatchEndDoes) {
  const Player p = SignUp("progress-back");
  ASSERT_TRUE(server->SetPlayerProgress(p.UserId, 500, 200));
  ASSERT_TRUE(server->SetPlayerProgress(p.UserId, 100, 0));
  const Json user = UserDocument(p);
  EXPECT_EQ(user.value("currentArena", ""), "arena-1");
  EXPECT_EQ(user.value("playerLevel", 0), 3);
  EXPECT_EQ(user.value("boosterLevel", 0), 3);
}

TEST_F(BackendProgressHookTest, TheClientReadsTheWrittenProgress) {
  const Player p = SignUp("progress-read");
  ASSERT_TRUE(server->SetPlayerProgress(p.UserId, 450, 60));
  const auto data = User(p);
  EXPECT_EQ(data.trophies, 450);
  EXPECT_EQ(data.playerXP, 60);
  EXPECT_EQ(data.playerLevel, 2);
}

TEST_F(BackendProgressHookTest, OnlyTheNamedKnownPlayerIsWritten) {
  const Player target = SignUp("progress-target");
  const Player other = SignUp("progress-other");
  const Json before = UserDocument(other);
  const std::string unknown[] = {"", "nobody", target.UserId + "x", other.Token, "'; DROP TABLE documents; --"};
  for (const auto& id : unknown) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(server->SetPlayerProgress(id, 4000, 150));
  }
  ASSERT_TRUE(server->SetPlayerProgress(target.UserId, 4000, 150));
  EXPECT_EQ(UserDocument(other), before);
  EXPECT_EQ(UserDocument(target).value("currentArena", ""), "arena-colosseum");
}

}  // namespace
}  // namespace backend_tests
