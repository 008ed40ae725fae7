/*
 * Checks when the catalogues are taken from the file on the device and when they are fetched
 * again. A run fetches the admin settings first, because their version is part of the key;
 * LoadLocalData then installs the stored catalogues if the key matches, and SaveLocalData writes
 * the cached ones under the new key if it does not. The environment prefix and settingsVersion are
 * static state shared by the tests, so the fixture resets them by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/backend/DataManagerLocalCache.h"
#include "client/backend/SaveGameManager.h"
#include "client/backend/SettingsDataManager.h"
#include "tests/client/backend/Catalogues.h"

namespace backend_tests {
namespace {

using backend::DataManagerBase;
using backend::DataManagerLocalCache;
using backend::SaveGameManager;
using backend::SettingsDataManager;

// One entry for each of the four catalogues, compared with what CataloguesInstalled returns. The
// entries are equal, so their order does not matter here.
const std::vector<bool> None(4, false), All(4, true);

// A player signed in on the in-process backend with the admin settings fetched, as the log-in
// has them when it reads the local catalogue.
class LocalCacheTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    player = SignUp("local-cache");
    StartRun();
  }
  // The prefix outlives the fixture object, so one set by a test would change the version key of
  // the tests after it.
  void TearDown() override {
    DataManagerLocalCache::Environment().clear();
    AccountsTest::TearDown();
  }
  void StartRun() {
    DataManagerBase::SetUserData(*player.Login.user, std::nullopt);
    ASSERT_EQ(Await(SettingsDataManager::Instance()->GetAdminSettingsAsync())->GetStatus(), backend::ResultType::Success);
  }
  // Forgetting settingsVersion makes the next load depend on the version in the file, not on what
  // the previous run left in memory.
  void NewRun() {
    RestartWorld();
    SaveGameManager::settingsVersion.reset();
    StartRun();
  }
  // Binary mode keeps the comparison byte for byte; a file that cannot be opened reads as an empty
  // string.
  std::string LocalFileBytes() const {
    std::ifstream in(folder / SaveGameManager::LocalDataFileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The namespace is needed: inside the class the bare name would find this member, which takes no
  // arguments.
  int CatalogueRequests() { return backend_tests::CatalogueRequests(logMutex, log); }

  Player player;
};

TEST_F(LocalCacheTest, TheVersionKeyIsTheEnvironmentThenTheAdminSettingsVersion) {
  struct Case {
    const char* environment;
    bool adminCached;
    const char* key;
  };
  const Case cases[] = {{"", true, "1"}, {"staging-", true, "staging-1"}, {"staging-", false, "staging-"}, {"", false, ""}};
  const auto admin = SettingsDataManager::Instance()->GetAdminSettings();
  for (const auto& c : cases) {
    DataManagerLocalCache::Environment() = c.environment;
    // Removed first so that a row without admin settings does not see the previous row's; `admin`
    // was taken before the loop and keeps the record alive.
    DataManagerBase::Cache().RemoveData<backend::AdminSettingsData>();
    if (c.adminCached) SettingsDataManager::Instance()->SetAdminSettings(admin);
    EXPECT_EQ(DataManagerLocalCache::GetVersion(), c.key);
    SaveGameManager::settingsVersion = c.key;
    EXPECT_FALSE(DataManagerLocalCache::CheckIsNewVersion()) << c.key;
    SaveGameManager::settingsVersion = std::string(c.key) + "x";
    EXPECT_TRUE(DataManagerLocalCache::CheckIsNewVersion()) << c.key;
    SaveGameManager::settingsVersion.reset();
    EXPECT_TRUE(DataManagerLocalCache::CheckIsNewVersion()) << c.key << ": nothing remembered is no match";
  }
}

TEST_F(LocalCacheTest, FirstStartSameVersionThenANewVersion) {
  // First start: no file, nothing installed; the fetched catalogues are written under "1".
  SaveGameManager::SetHasRateUsCount(3);
  DataManagerLocalCache::LoadLocalData();
  EXPECT_EQ(CataloguesInstalled(), None);
  // The placeholder differs from the key "1", so the save below sees a new version and writes.
  EXPECT_EQ(SaveGameManager::settingsVersion, "0.0.0v");
  FetchCatalogues();
  EXPECT_EQ(CatalogueRequests(), 4);
  DataManagerLocalCache::SaveLocalData();
  EXPECT_EQ(SaveGameManager::settingsVersion, "1");
  EXPECT_EQ(SaveGameManager::GetHasRateUsCount(), 0);
  ASSERT_TRUE(SaveGameManager::GetLocalData().has_value());

  // Same version: all four come from the file, no request, nothing written.
  NewRun();
  // Stored before the bytes are read, so the missions do not count as a change made by
  // SaveLocalData, and the third run has something to drop.
  SaveGameManager::SetMissionsLocalData(std::vector<backend::Mission>(2));
  const std::string written = LocalFileBytes();
  SaveGameManager::SetHasRateUsCount(5);
  DataManagerLocalCache::LoadLocalData();
  EXPECT_EQ(CataloguesInstalled(), All);
  const auto references = backend::CardsDataManager::Instance()->GetCardReferencesData();
  ASSERT_NE(references, nullptr);
  EXPECT_FALSE(references->cardReference.value_or(std::vector<backend::CardReferenceData>{}).empty());
  DataManagerLocalCache::SaveLocalData();
  EXPECT_EQ(LocalFileBytes(), written) << "the file already matches";
  EXPECT_EQ(SaveGameManager::GetHasRateUsCount(), 5);
  EXPECT_EQ(CatalogueRequests(), 4);

  // A new admin-settings version: nothing installed, fetched again, written under it, missions gone.
  NewRun();
  // Changes the cached record in place: the key becomes "2" while the file still holds "1".
  SettingsDataManager::Instance()->GetAdminSettings()->version = "2";
  DataManagerLocalCache::LoadLocalData();
  EXPECT_EQ(CataloguesInstalled(), None);
  FetchCatalogues();
  DataManagerLocalCache::SaveLocalData();
  const auto local = SaveGameManager::GetLocalData();
  ASSERT_TRUE(local.has_value());
  EXPECT_EQ(local->version, "2");
  // The fallback has one element, so missing missions would fail too: the field has to be there
  // and empty.
  EXPECT_TRUE(local->currentMissions.value_or(std::vector<backend::Mission>(1)).empty()) << "missions are dropped";
  EXPECT_TRUE(local->cardsRequirementsData && local->cardsReferencesData && local->trophyRoadData && local->xpRoadData);
  EXPECT_EQ(SaveGameManager::GetHasRateUsCount(), 0);
  EXPECT_EQ(CatalogueRequests(), 8);
}

TEST_F(LocalCacheTest, AnUnwritableFileLeavesTheNextStartToFetchAgain) {
  // A directory that is not empty stands at the file's path, so it can neither be opened for
  // writing nor simply removed.
  std::filesystem::create_directories(folder / SaveGameManager::LocalDataFileName / "blocked");
  SaveGameManager::SetHasRateUsCount(2);
  DataManagerLocalCache::LoadLocalData();
  FetchCatalogues();
  DataManagerLocalCache::SaveLocalData();
  EXPECT_EQ(SaveGameManager::settingsVersion, "0.0.0v");
  EXPECT_EQ(SaveGameManager::GetHasRateUsCount(), 0) << "reset whether or not the write succeeded";

  NewRun();
  DataManagerLocalCache::LoadLocalData();
  EXPECT_EQ(CataloguesInstalled(), None);
  EXPECT_TRUE(DataManagerLocalCache::CheckIsNewVersion()) << "so the next save tries again";
}

}  // namespace
}  // namespace backend_tests
