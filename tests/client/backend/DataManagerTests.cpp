/*
 * Checks the state that data managers share through their common base: the installed user, its id
 * and token, and the cache of records by type. Installing a user is the central step, as it stores
 * the token and the id, notifies listeners and resets some saved values on a first login.
 * `RestartWorld` plays the part of a new run of the client, which separates what lives in memory
 * from what was written to disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "client/backend/AppPreferences.h"
#include "client/backend/DataManager.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/ShellHooks.h"
#include "client/shell/MetagameEvents.h"
#include "tests/client/backend/AccountsFixture.h"

namespace backend_tests {
namespace {

using backend::DataManagerBase;

// Two managers of their own types over the one base.
class FirstManager : public backend::DataManager<FirstManager> {};
class SecondManager : public backend::DataManager<SecondManager> {};

// A first login is expressed by equal times, 1000 and 1000; otherwise the last login is 2000. No
// separate flag is stored in the record.
backend::UserData Record(const std::string& id, const std::string& token, bool firstLogin) {
  backend::UserData user;
  user._id = id;
  user.token = token;
  user.firstLogin = backend::DateTime::FromUnixSeconds(1000);
  user.lastLogin = backend::DateTime::FromUnixSeconds(firstLogin ? 1000 : 2000);
  return user;
}

class DataManagerTest : public AccountsTest {};

// The id outlives a restart although the record does not. `RemoveUserData` clears both but leaves
// the token, which has to be cleared separately.
TEST_F(DataManagerTest, TheUserIdComesFromTheInstalledRecordElseFromTheLastRun) {
  EXPECT_EQ(DataManagerBase::GetUserId(), "") << "fresh install";
  DataManagerBase::SetUserData(Record("u1", "tok", false), std::nullopt);
  EXPECT_EQ(DataManagerBase::GetUserId(), "u1");
  RestartWorld();
  EXPECT_EQ(DataManagerBase::GetUserData(), nullptr) << "a new run starts without a record";
  EXPECT_EQ(DataManagerBase::GetUserId(), "u1") << "the cached id of the previous run";
  DataManagerBase::RemoveUserData();
  EXPECT_EQ(DataManagerBase::GetUserId(), "");
  EXPECT_EQ(DataManagerBase::GetToken(), "Bearer tok") << "the token stays until ClearToken";
  DataManagerBase::ClearToken();
  EXPECT_FALSE(DataManagerBase::HasToken());
}

TEST_F(DataManagerTest, TheTokenTable) {
  struct Case {
    const char* why;
    // The argument wins if it is neither absent nor empty, then the record's token under the same
    // test. If both fall away, the stored token is kept, not erased.
    std::optional<std::string> argument, recordToken;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"an argument wins", std::string("arg"), std::string("rec"), "Bearer arg"},
      {"an empty argument takes the record's", std::string(""), std::string("rec"), "Bearer rec"},
      {"an absent argument takes the record's", std::nullopt, std::string("rec"), "Bearer rec"},
      {"no token at all keeps the stored one", std::nullopt, std::string(""), "Bearer before"},
      {"an absent record token keeps it too", std::string(""), std::nullopt, "Bearer before"},
  };
  for (const auto& c : cases) {
    // `SetToken` takes the complete text including "Bearer ", whereas `SetUserData` adds the
    // prefix itself. Setting it again for each row keeps the previous row's token from hiding a
    // failure.
    DataManagerBase::SetToken("Bearer before");
    auto user = Record("u", "", false);
    user.token = c.recordToken;
    DataManagerBase::SetUserData(user, c.argument);
    EXPECT_EQ(DataManagerBase::GetToken(), c.stored) << c.why;
  }
}

TEST_F(DataManagerTest, TheTokenLivesInAPrivateFileAndALegacyPreferenceMovesOnce) {
  preferences->SetString("token", "Bearer legacy");
  // A new world opens the store afresh: the legacy value moves then.
  RestartWorld();
  preferences->SetString("token", "Bearer legacy");
  EXPECT_EQ(DataManagerBase::GetToken(), "Bearer legacy");
  EXPECT_FALSE(preferences->HasKey("token"));
  const auto file = folder / DataManagerBase::CredentialsFileName;
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The mask drops the file type bits from the mode. What remains must be 0600, read and write for
  // the owner and nothing for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  DataManagerBase::SetToken("Bearer next");
  RestartWorld();
  // The old preference key is gone by now, so after the restart the new token can no longer come
  // from there.
  EXPECT_EQ(DataManagerBase::GetToken(), "Bearer next") << "kept across runs";
}

TEST_F(DataManagerTest, InstallingAUserIsSharedAndAnnounced) {
  int updates = 0, pushes = 0;
  // Both counters must reach exactly 1, so one install announces itself once to the event's
  // listeners and once to the achievements hook.
  client::MetagameEvents::Instance()->UserDataUpdated.Connect(client::Signal<>::Handler{nullptr, {}, [&] { ++updates; }});
  backend::ShellHooks::Get().synchronizeAchievements = [&] { ++pushes; };
  FirstManager::Instance()->SetUserData(Record("u9", "t", false), std::nullopt);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(pushes, 1);
  const auto seen = SecondManager::Instance()->GetUserData();
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->_id, "u9");
  // Writes through the pointer obtained from one manager and reads through the other. A caller
  // that wants to keep old values therefore has to copy the record.
  seen->gold = 77;
  EXPECT_EQ(FirstManager::Instance()->GetUserData()->gold, 77) << "records are shared, not copied";
  EXPECT_EQ(preferences->GetString("CachedUserId"), "u9");
}

TEST_F(DataManagerTest, AFirstLoginResetsTheSessionAndShopPopUpValues) {
  using backend::SaveGameManager;
  struct Case {
    const char* why;
    bool firstLogin;
    std::int32_t sessionsInDay;
    bool shown;
  };
  const std::vector<Case> cases = {
      {"equal login times reset", true, 1, false},
      {"different times leave them", false, 5, true},
  };
  // Each row starts with 5 sessions and the four pop-up flags set. Equal login times bring the
  // sessions to 1 and clear three flags; the arena pack flag stays set in both rows.
  for (const auto& c : cases) {
    SaveGameManager::SetSessionsInDay(5);
    SaveGameManager::SetHasShowSoftCurrency(true);
    SaveGameManager::SetHasShowHardCurrency(true);
    SaveGameManager::SetHasShowStarterPack(true);
    SaveGameManager::SetHasShowArenaPack(true);
    DataManagerBase::SetUserData(Record("u", "t", c.firstLogin), std::nullopt);
    // Drops the values held in memory, so the checks below see what was actually saved.
    SaveGameManager::Reset();  // read back from the file
    EXPECT_EQ(SaveGameManager::GetSessionsInDay(), c.sessionsInDay) << c.why;
    EXPECT_EQ(SaveGameManager::GetHasShowSoftCurrency(), c.shown) << c.why;
    EXPECT_EQ(SaveGameManager::GetHasShowHardCurrency(), c.shown) << c.why;
    EXPECT_EQ(SaveGameManager::GetHasShowStarterPack(), c.shown) << c.why;
    EXPECT_TRUE(SaveGameManager::GetHasShowArenaPack()) << c.why << ": not one of the three";
  }
}

TEST_F(DataManagerTest, ManagersSurviveASceneChange) {
  auto* first = FirstManager::Instance();
  auto* cache = backend::DataManagerCache::Instance();
  world->Scenes().Register("Next", [](engine::EngineScene&) {});
  world->Scenes().LoadSceneAsync("Next", engine::LoadSceneMode::Single);
  // The load is asynchronous, so a few frames are run to let the scene change take place before
  // the pointers are compared.
  for (int i = 0; i < 3; ++i) {
    clock.Advance(1.0 / 60);
    world->RunFrame();
  }
  EXPECT_EQ(FirstManager::Instance(), first);
  EXPECT_EQ(backend::DataManagerCache::Instance(), cache);
}

// Uses a cache of its own, apart from the one the managers share. `AddData` refuses null and an
// occupied type, `UpdateOrAddData` replaces but ignores null, and removing an absent type returns
// false.
TEST_F(DataManagerTest, TheCacheTable) {
  backend::DataCache cache;
  auto a = std::make_shared<backend::AdminSettingsData>();
  a->maxLevelOfCards = 5;
  auto b = std::make_shared<backend::AdminSettingsData>();
  b->maxLevelOfCards = 9;
  EXPECT_FALSE(cache.AddData<backend::AdminSettingsData>(nullptr));
  EXPECT_TRUE(cache.AddData(a));
  EXPECT_FALSE(cache.AddData(b)) << "AddData never replaces";
  cache.UpdateOrAddData<backend::AdminSettingsData>(nullptr);
  EXPECT_EQ(cache.GetData<backend::AdminSettingsData>()->maxLevelOfCards, 5) << "an absent record keeps the earlier";
  cache.UpdateOrAddData(b);
  EXPECT_EQ(cache.GetData<backend::AdminSettingsData>()->maxLevelOfCards, 9);
  EXPECT_FALSE(cache.ExistData<backend::UserData>());
  EXPECT_FALSE(cache.RemoveData<backend::UserData>());
  EXPECT_TRUE(cache.RemoveData<backend::AdminSettingsData>());
  EXPECT_EQ(cache.GetData<backend::AdminSettingsData>(), nullptr);
}

}  // namespace
}  // namespace backend_tests
