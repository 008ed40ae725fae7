/*
 * Checks how StagesManager loads its arenas and picks the current one. The static ArenasSource
 * hook is the state the tests share: each test sets it before calling Init, and the fixture's
 * destructor empties it. One test feeds the content asset through ReadArenas and varies the user
 * record. The other starts from a file that cannot be parsed and steps the engine until the
 * WaitInit routine has picked up a corrected one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "client/app/StandIns.h"
#include "tests/client/ui/UiFixture.h"

namespace {

using client::StagesManager;

class StagesManagerTests : public uitest::UiFixture {
 protected:
  // The hook is static and the tests give it lambdas that capture their locals by reference, so it
  // must not outlive the test.
  ~StagesManagerTests() override { StagesManager::ArenasSource() = nullptr; }
  StagesManager& Stages() { return *engine.CreateObject("StagesManager")->AddComponent<StagesManager>(); }
};

// The authored arenas asset is the one the client reads, and its ids are the backend's.
TEST_F(StagesManagerTests, TheArenasComeFromTheContentAssetAndTheCurrentOneFromTheBackendId) {
  const auto read = StagesManager::ReadArenas(std::string(BATTLE_CONTENT_DIR) + "/settings/Arenas.asset");
  ASSERT_TRUE(read.has_value());
  // With a single arena, falling back to the last one would look the same as falling back to the
  // first.
  ASSERT_GE(read->size(), 2u);
  StagesManager::ArenasSource() = [&] { return read; };
  struct Case {
    std::string arena;
    bool hasUser;
    std::optional<std::string> current;
    bool trainingDone;
  };
  const Case cases[] = {
      {"arena-1", true, "arena-1", false},
      {"arena-2", true, "arena-2", true},
      {"arena-99", true, read->back().arenaID, true},  // an unknown id gives the last arena
      {"arena-1", false, std::nullopt, false},         // no user record: no current arena
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arena + (c.hasUser ? "" : " without a user"));
    // A new component for each case, so InitCompleted starts false and no arena carries over.
    StagesManager& stages = Stages();
    EXPECT_FALSE(stages.InitCompleted());
    stages.SetProgress(true, 1, c.hasUser, c.arena);
    stages.Init();
    ASSERT_TRUE(stages.InitCompleted());
    const auto* current = stages.GetCurrentArena();
    EXPECT_EQ(current != nullptr ? std::optional<std::string>(current->arenaID) : std::nullopt, c.current);
    EXPECT_EQ(stages.IsTrainingArenaCompleted(), c.trainingDone);
  }
}

TEST_F(StagesManagerTests, AnArenasAssetThatCannotBeReadIsRetriedUntilItIs) {
  const auto folder = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "stages-manager";
  std::filesystem::create_directories(folder);
  const auto path = folder / "Arenas.asset";
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // first read.
  std::ofstream(path) << "{\"arenas\": [{\"arenaID\": 7}]}";  // a number where the id is text
  int reads = 0;
  StagesManager::ArenasSource() = [&] {
    ++reads;
    return StagesManager::ReadArenas(path.string());
  };
  StagesManager& stages = Stages();
  stages.Init();
  EXPECT_FALSE(stages.InitCompleted());
  auto wait = engine.Routines().Start(&stages, stages.WaitInit());
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_TRUE(wait.IsRunning());
  std::ofstream(path) << R"({"arenas": [{"arenaID": "arena-1", "downloadLabels": ["DL_Training"]}]})";
  // The bound ends the loop if the retry never succeeds; the next check then fails instead of the
  // test hanging.
  for (int i = 0; i < 400 && wait.IsRunning(); ++i) Step();
  EXPECT_FALSE(wait.IsRunning());
  EXPECT_TRUE(stages.InitCompleted());
  // One read is the failed Init; at least one more must come from the waiting routine.
  EXPECT_GE(reads, 2);
  ASSERT_EQ(stages.arenas.size(), 1u);
  EXPECT_EQ(stages.arenas[0].downloadLabels, std::vector<std::string>{"DL_Training"});
}

}  // namespace
