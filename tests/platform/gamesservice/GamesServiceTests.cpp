#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/gamesservice/GamesService.h"

namespace {

using gamesservice::GamesService;

std::filesystem::path FreshFolder(const std::string& name) {
  auto folder = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "gamesservice" / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

bool SignIn(GamesService& service) {
  bool result = false;
  service.Authenticate([&](bool ok) { result = ok; });
  return result;
}

TEST(GamesService, SignInFollowsTheSettingAndNeedsActivation) {
  GamesService service(FreshFolder("signin"));
  EXPECT_FALSE(SignIn(service)) << "not activated";
  service.Activate(false);
  GamesService::SignInSucceeds() = false;
  EXPECT_FALSE(SignIn(service));
  EXPECT_FALSE(service.IsAuthenticated());
  GamesService::SignInSucceeds() = true;
  EXPECT_TRUE(SignIn(service));
  EXPECT_TRUE(service.IsAuthenticated());
}

TEST(GamesService, StatesAreKeptInTheFileAndReadBack) {
  const auto folder = FreshFolder("states");
  {
    GamesService service(folder);
    service.Activate(false);
    ASSERT_TRUE(SignIn(service));
    bool stored = false;
    service.ReportProgress("coins", 25, [&](bool ok) { stored = ok; });
    EXPECT_TRUE(stored);
    service.ReportProgress("coins", 10, {});  // progress never goes back
    service.ReportProgress("gems", 250, {});  // clamped, completes
    EXPECT_TRUE(service.IncrementSteps("creeps", 3, 4));
    EXPECT_TRUE(service.Reveal("level"));
    EXPECT_TRUE(service.Unlock("chest"));
  }
  GamesService later(folder);
  later.Activate(false);
  ASSERT_TRUE(SignIn(later));
  std::vector<gamesservice::AchievementState> loaded;
  later.LoadAchievements([&](const auto& states) { loaded = states; });
  ASSERT_EQ(loaded.size(), 5u);
  auto find = [&](const std::string& id) {
    for (auto& s : loaded) if (s.id == id) return s;
    return gamesservice::AchievementState{};
  };
  EXPECT_EQ(find("coins").percent, 25);
  EXPECT_FALSE(find("coins").completed);
  EXPECT_EQ(find("gems").percent, 100);
  EXPECT_TRUE(find("gems").completed);
  EXPECT_EQ(find("creeps").steps, 3);
  EXPECT_FALSE(find("creeps").completed);
  EXPECT_TRUE(find("level").revealed);
  EXPECT_FALSE(find("level").completed);
  EXPECT_TRUE(find("chest").completed);
  EXPECT_TRUE(later.IncrementSteps("creeps", 5, 4));
  EXPECT_EQ(later.States()[2].steps, 4) << "steps stop at the total";
  EXPECT_TRUE(later.States()[2].completed);
}

TEST(GamesService, RefusesWritesWhenSignedOutAndReadsAnUnreadableFileAsEmpty) {
  const auto folder = FreshFolder("refuse");
  GamesService service(folder);
  service.Activate(false);
  bool stored = true;
  service.ReportProgress("coins", 50, [&](bool ok) { stored = ok; });
  EXPECT_FALSE(stored);
  EXPECT_FALSE(service.Unlock("coins"));
  std::vector<gamesservice::AchievementState> loaded{{"x"}};
  service.LoadAchievements([&](const auto& states) { loaded = states; });
  EXPECT_TRUE(loaded.empty());

  ASSERT_TRUE(SignIn(service));
  EXPECT_FALSE(service.Unlock("")) << "an empty id";
  EXPECT_FALSE(service.IncrementSteps("x", -1, 5));
  std::ofstream(folder / GamesService::FileName) << "{\"achievements\": [{\"id\": 7}]}";
  EXPECT_TRUE(service.States().empty());
  EXPECT_TRUE(service.Unlock("coins"));
  EXPECT_EQ(service.States().size(), 1u);
}

}  // namespace
