#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "client/app/Achievements.h"
#include "client/app/SocialManager.h"
#include "client/backend/UserRecords.h"
#include "platform/gamesservice/GamesService.h"
#include "tests/platform/engine/EngineFixture.h"

namespace client {
namespace {

using gamesservice::GamesService;

// Holds plain pointers and does not own them; Start fills the list, and the index order is the
// registry order.
class TwoServices : public IServiceProvider {
 public:
  std::vector<IService*> services;

 protected:
  std::size_t ServiceCount() const override { return services.size(); }
  IService* ServiceAt(std::size_t i) const override { return services[i]; }
};

// The percent as reported: computed in single precision.
double Single(std::int32_t value, std::int32_t target) {
  // Float rounding is part of the expected value: 60 / 100 * 100 gives about 60.000004, so
  // comparing with a literal 60 would fail. The result is widened to double only on return.
  return static_cast<float>(value) / static_cast<float>(target) * 100.0f;
}

AchievementData Entry(std::string key, std::string id, EAchievement type, std::int32_t score) {
  return {std::move(key), std::move(id), type, score};
}

class AchievementsTest : public enginetest::EngineFixture {
 protected:
  // The folder is declared before the device because the device is built from it. The hooks
  // capture this and read asset and user when called, so a test may fill both in after
  // construction.
  AchievementsTest() : folder(Fresh()), device(folder) {
    GamesService::SignInSucceeds() = true;
    GamesService::Descriptions() = {{"any", "Any"}};
    SocialManager::Platform() = &device;
    Achievements::GameData() = [this] { return &asset; };
    Achievements::CurrentUser() = [this] { return user ? &*user : nullptr; };
  }
  // The hooks point into this fixture, so they are cleared before its members go; the base fixture
  // outlives those members.
  ~AchievementsTest() override {
    SocialManager::Platform() = nullptr;
    Achievements::GameData() = {};
    Achievements::CurrentUser() = {};
    GamesService::SignInSucceeds() = true;
  }
  static std::filesystem::path Fresh() {
    // One folder per test: CTest runs them side by side.
    auto path = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "achievements" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    return path;
  }
  // The registry's order: the social manager first, then the achievements.
  void Start() {
    // Each call makes a fresh pair of components and repoints the provider, so a test can call it
    // once per case. The reports can be read straight after it, without stepping the engine.
    social = engine.CreateObject("Social")->AddComponent<SocialManager>();
    achievements = engine.CreateObject("Achievements")->AddComponent<Achievements>();
    provider.services = {social, achievements};
    social->Initialize(provider);
    achievements->Initialize(provider);
  }
  // Reading a missing id with [] yields 0, so a test expecting 0 percent also needs the report
  // count to prove that a report was made.
  std::map<std::string, double> Reported() {
    std::map<std::string, double> out;
    for (const auto& state : device.States()) out[state.id] = state.percent;
    return out;
  }
  static backend::UserData User(std::int32_t gold) {
    backend::UserData u{};
    u.gold = gold;
    return u;
  }

  std::filesystem::path folder;
  GamesService device;
  AchivementsData asset;
  // Empty means no user record: the hook then returns null.
  std::optional<backend::UserData> user;
  TwoServices provider;
  SocialManager* social = nullptr;
  Achievements* achievements = nullptr;
};

TEST_F(AchievementsTest, ProgressIsTheCounterOverTheFirstScoreOfItsKey) {
  struct Case {
    const char* why;
    std::int32_t score;
    std::int32_t gold;
    double percent;
    bool completed;
  };
  const std::vector<Case> cases = {
      {"a quarter", 100000, 25000, 25, false},
      {"single precision", 3, 1, Single(1, 3), false},
      {"single precision, not 60", 100, 60, Single(60, 100), false},
      {"none yet", 10, 0, 0, false},
      {"a negative counter reports 0", 10, -5, 0, false},
      {"reached exactly", 500, 500, 100, true},
      {"past the score", 100, 250, 100, true},
      {"a score of 0 completes at once", 0, 0, 100, true},
  };
  for (const auto& c : cases) {
    // Every case reuses the id coin_1, so the stored file is removed to keep one case's progress
    // out of the next.
    std::filesystem::remove(folder / GamesService::FileName);
    asset.achievements = {{Entry("MONEY_HOARDER_1", "coin_1", EAchievement::COIN, c.score)}};
    user = User(c.gold);
    // The device lives through all cases and its count keeps growing, so only differences are
    // compared.
    const int reports = device.ReportsReceived();
    Start();
    EXPECT_EQ(device.ReportsReceived() - reports, 1) << c.why;
    EXPECT_EQ(Reported()["coin_1"], c.percent) << c.why;
    EXPECT_EQ(achievements->Completed(0), c.completed) << c.why;
    // A completed entry is never reported again in the run; an open one is.
    const int before = device.ReportsReceived();
    achievements->SynchronizeAchievements();
    EXPECT_EQ(device.ReportsReceived() - before, c.completed ? 0 : 1) << c.why;
    device.SignOut();
  }
  // The last table row reports 100 for a score of 0, so that value comes from the completion path
  // and not from this formula.
  EXPECT_EQ(Achievements::Progress(1, 0), 0) << "a target below 1 reports 0";
}

TEST_F(AchievementsTest, EachCounterFeedsItsTypeAndEntriesOfOneKeyShareTheFirstScore) {
  asset.achievements = {{
      Entry("MONEY_HOARDER_1", "coin_a", EAchievement::COIN, 1000),
      Entry("MONEY_HOARDER_1", "coin_b", EAchievement::COIN, 5000),  // uses 1000, the first of its key
      Entry("gems", "gem", EAchievement::GEM, 100),
      Entry("LOOTER_1", "chest", EAchievement::CHEST, 100),
      Entry("EXPERT_1", "level", EAchievement::LEVEL, 100),
      Entry("HUNTER_1", "creep", EAchievement::CREEP, 100),
      Entry("tickets", "ticket", EAchievement::TICKET, 100),
      Entry("scrolls", "scroll", EAchievement::SCROLL, 100),
  }};
  // The 500 gold gives coin_b 50 percent through the shared score of 1000; its own 5000 would give
  // 10. Tickets and scrolls get 99 so that their absence cannot be put down to empty counters.
  backend::UserData u = User(500);
  u.gems = 10;
  u.totalChestOpened = 20;
  u.playerLevel = 30;
  u.totalCreepsKilled = 40;
  u.eventTickets = 99;
  u.summonScrolls = 99;
  user = u;
  Start();
  const std::map<std::string, double> expected = {{"coin_a", Single(500, 1000)}, {"coin_b", Single(500, 1000)},
                                                  {"gem", Single(10, 100)},       {"chest", Single(20, 100)},
                                                  {"level", Single(30, 100)},     {"creep", Single(40, 100)}};
  EXPECT_EQ(Reported(), expected) << "tickets and scrolls are never reported";
}

TEST_F(AchievementsTest, NothingIsReportedUntilStatesDescriptionsSignInAndAUserRecordAreAllThere) {
  asset.achievements = {{Entry("MONEY_HOARDER_1", "coin", EAchievement::COIN, 100)}};
  user = User(40);
  GamesService::SignInSucceeds() = false;
  Start();
  EXPECT_EQ(device.ReportsReceived(), 0) << "sign-in failed";

  GamesService::SignInSucceeds() = true;
  // Signs in the device alone; the social manager emits nothing, so the test can hand over states
  // and descriptions one at a time.
  device.Authenticate({});  // signed in, without the event
  const std::vector<gamesservice::AchievementState> states;
  // An empty list still counts as loaded states, as the next check shows.
  achievements->OnLoadAchievementsCallback(&states);
  EXPECT_TRUE(achievements->IsInitialized());
  EXPECT_EQ(device.ReportsReceived(), 0) << "a user record before the descriptions reports nothing";
  achievements->OnLoadAchievementDescriptionsCallback({{"coin", "Coins"}});
  EXPECT_EQ(Reported()["coin"], Single(40, 100)) << "the descriptions' arrival reports";

  // A sign-in failure clears the states; a later success loads them again.
  social->EventAuthenticate.Emit(false);
  EXPECT_FALSE(achievements->IsInitialized());
  // Moves the counter from 40 to 60 so that a report sent while the states are cleared would show.
  user = User(60);
  achievements->SynchronizeAchievements();
  EXPECT_EQ(Reported()["coin"], Single(40, 100));
  social->EventAuthenticate.Emit(true);
  EXPECT_TRUE(achievements->IsInitialized());
  EXPECT_EQ(Reported()["coin"], Single(60, 100));

  user.reset();
  const int before = device.ReportsReceived();
  achievements->SynchronizeAchievements();
  EXPECT_EQ(device.ReportsReceived(), before) << "no user record";
}

TEST_F(AchievementsTest, AuthoringFaultsAreLoggedAndSkippedAndPlatformCompletionsAreKept) {
  enginetest::LogCapture log;
  asset.achievements = {{std::nullopt, Entry("gems", "", EAchievement::GEM, 10),
                         Entry("MONEY_HOARDER_1", "coin_done", EAchievement::COIN, 100),
                         Entry("MONEY_HOARDER_2", "coin_open", EAchievement::COIN, 100)}};
  {
    // An earlier session leaves coin_done unlocked on the platform before the component exists.
    GamesService::SignInSucceeds() = true;
    device.Activate(false);
    device.Authenticate({});
    device.Unlock("coin_done");
    device.SignOut();
  }
  // With 10 gold coin_done stands at 10 of 100, so its completion can only come from the platform.
  // The 50 gems are past the score of 10, so the entry with the empty id would complete if it were
  // not skipped.
  user = User(10);
  user->gems = 50;
  Start();
  EXPECT_EQ(achievements->Completed(0), std::nullopt);
  EXPECT_EQ(achievements->Completed(1), std::nullopt);
  EXPECT_EQ(achievements->Completed(2), true);
  EXPECT_EQ(device.ReportsReceived(), 1) << "only the open coin entry";
  EXPECT_EQ(log.Count(engine::LogType::Warning, "Achievements: Null entry at index 0 in AchivementsData. Skipping."), 1);
  EXPECT_EQ(log.Count(engine::LogType::Warning, "Achievements: Entry 'gems' has empty id. Skipping."), 1);

  // The first pass returns no asset at all, the second an asset whose list is unset; each logs its
  // own error once.
  for (bool listMissing : {false, true}) {
    asset.achievements.reset();
    Achievements::GameData() = [this, listMissing]() -> const AchivementsData* { return listMissing ? &asset : nullptr; };
    auto* other = engine.CreateObject("Other")->AddComponent<Achievements>();
    other->Initialize(provider);
    EXPECT_FALSE(other->IsInitialized());
  }
  EXPECT_EQ(log.Count(engine::LogType::Error, "Achievements: _achievementsData is not assigned"), 1);
  EXPECT_EQ(log.Count(engine::LogType::Error, "Achievements: _achievementsData.achievements list is null."), 1);
}

TEST_F(AchievementsTest, ADestroyedAchievementsObjectLeavesTheSignInEvent) {
  asset.achievements = {{Entry("MONEY_HOARDER_1", "coin", EAchievement::COIN, 100)}};
  Start();
  const auto handlers = social->EventAuthenticate.HandlerCount();
  // Takes effect with the Step below; after that the achievements pointer must not be used.
  engine.Destroy(achievements->Owner());
  Step();
  EXPECT_EQ(social->EventAuthenticate.HandlerCount(), handlers - 1);
  // Would call into the destroyed component if its handler were still connected.
  social->EventAuthenticate.Emit(true);
}

}  // namespace
}  // namespace client
