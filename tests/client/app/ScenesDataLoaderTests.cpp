/*
 * Checks which backend requests ScenesDataLoader sends for a scene, in what order, and which
 * failures end up as an error. One fixture answers from a scripted server that records requests
 * and can fail chosen routes; the other runs the real backend and identity services in the same
 * process. Both poll web requests from a frame step and advance a manual clock until the loader
 * reports that it is done, so retry pauses cost no real time. The data managers are shared by the
 * whole process, so fixtures and cases reset whatever they depend on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "client/app/BackendHooks.h"
#include "client/app/MainSceneDataStandIn.h"
#include "client/app/ScenesDataLoader.h"
#include "client/backend/AppPreferences.h"
#include "client/backend/Authentication.h"
#include "client/backend/ChestsDataManager.h"
#include "client/backend/DailyMissionsDataManager.h"
#include "client/backend/DataManager.h"
#include "client/backend/LeaderboardsDataManager.h"
#include "client/backend/LoginDataManager.h"
#include "client/backend/PurchasesDataManager.h"
#include "client/backend/SettingsDataManager.h"
#include "client/backend/SpecialEventsDataManager.h"
#include "client/backend/DebugLog.h"
#include "client/backend/RoutesUrl.h"
#include "client/backend/TaskUtils.h"
#include "client/backend/WebRequests.h"
#include "client/backend/WebRequestsDataProvider.h"
#include "platform/engine/Preferences.h"
#include "tests/platform/engine/EngineFixture.h"
#include "services/backend/BackendServer.h"
#include "services/identity/IdentityServer.h"
#include "tests/support/TestIdentity.h"
#include "tests/platform/web/TestServer.h"

namespace client {
namespace {

// An empty provider is enough for the loader here, as the tests fill and inspect the data managers
// through their own static access.
class NoServices : public IServiceProvider {
 protected:
  std::size_t ServiceCount() const override { return 0; }
  IService* ServiceAt(std::size_t) const override { return nullptr; }
};

using backend::DataManagerBase;
using backend::SettingsDataManager;

// The data managers' persistent state (token store, preferences) in the test's own folder.
struct DataManagerFolder {
  explicit DataManagerFolder(engine::Engine& engine) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The suite name is part of the path, so tests of the two fixtures cannot share a folder even
    // under the same name.
    folder = std::filesystem::path(BATTLE_TEST_OUTPUT_DIR) / "scenes-data" / info->test_suite_name() / info->name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    engine.GetDevice().persistentDataPath = folder.string();
    preferences = std::make_unique<engine::Preferences>(folder / "preferences.json");
    backend::AppPreferences::Use(preferences.get());
  }
  // Unhooked before the members go, so AppPreferences does not keep a pointer to the destroyed
  // preferences.
  ~DataManagerFolder() { backend::AppPreferences::Use(nullptr); }
  std::filesystem::path folder;
  std::unique_ptr<engine::Preferences> preferences;
};

// These calls run in parallel and may arrive in any order. A multiset ignores the order but still
// notices a call sent twice.
const std::multiset<std::string> RequiredCalls = {
    "GET /admin-settings/", "POST /in-app-purchase/filtered-for-user/", "GET /chests-rewards/chests-reward-by-arena",
    "GET /logic/daily-missions-ui", "GET /logic/events-ui/u1"};
const std::multiset<std::string> LeaderboardCalls = {"GET /logic/leaderboard-ui/u1", "GET /leaderboards-rewards/active/"};
// A vector, because here the order counts: the token refresh goes out before the user actions.
const std::vector<std::string> AfterTheSet = {"POST /users/user-token", "POST /user-actions/user/"};

// The loader against a fixture backend whose routes answer 200 "{}" unless told to fail.
class ScenesDataLoaderTest : public enginetest::EngineFixture {
 protected:
  ScenesDataLoaderTest() {
    backend::WebRequestsDataProvider::URL_BASE() = server.Base();
    backend::DebugLog::SetSink({}, false);
    // Web requests make progress when they are polled, so every frame does that while any are in
    // flight.
    pollStep = engine.AddFrameStep([] {
      if (backend::WebRequests::Client().InFlight() > 0) backend::WebRequests::Poll(5);
    });
    MainSceneDataStandIn::Get().Reset();
    backend::UserData user;
    user._id = "u1";
    user.trophies = 100;
    // The id and token set here come back in the tests: u1 ends the user's own routes, and t is
    // sent as the bearer token.
    DataManagerBase::SetUserData(user, std::string("t"));
    backend::AdminSettingsData admin;
    admin.capTrophies = 4000;
    SettingsDataManager::Instance()->SetAdminSettings(admin);
    SettingsDataManager::Instance()->SetUserActions(backend::UserActionsData{});
    server.Respond([this](const httplib::Request& request, httplib::Response& response) {
      // The lock covers failures, which the test side changes through Fail while the server
      // answers requests.
      std::lock_guard lock(mutex);
      const auto failing = failures.find(request.path);
      response.status = failing != failures.end() ? failing->second : 200;
      // The admin settings are answered with a real cap, so that a finished load leaves 4000 in
      // place for the cases that follow.
      response.set_content(request.path == "/admin-settings/" ? R"({"adminSettings":[{"capTrophies":4000}]})" : "{}",
                           "application/json");
    });
    loader = engine.CreateObject("Loader")->AddComponent<ScenesDataLoader>();
    loader->Initialize(services);
  }
  ~ScenesDataLoaderTest() override {
    engine.RemoveFrameStep(pollStep);
    MainSceneDataStandIn::Get().Reset();
  }
  // Matches on the path alone, whatever the method, and stays in force until failures is cleared.
  void Fail(const std::string& path, int status = 500) {
    std::lock_guard lock(mutex);
    failures[path] = status;
  }
  // Frames of a quarter second of the manual clock until the load ends (the retry pauses wait on it).
  void RunLoad() {
    // The bound of 4000 frames, 1000 seconds on the manual clock, turns a load that hangs into a
    // failed test. The ASSERT below returns from this helper only; the calling test carries on.
    for (int frame = 0; frame < 4000 && loader->IsLoadingData(); ++frame) Step(0.25);
    ASSERT_FALSE(loader->IsLoadingData()) << "the load never ended";
  }
  std::vector<std::string> Requests() {
    std::vector<std::string> out;
    for (const auto& r : server.Requests()) out.push_back(r.Method + " " + r.Path);
    return out;
  }
  // The parallel set (the requests before the last two) and the last two, in order.
  void ExpectCalls(const std::multiset<std::string>& set, const char* why) {
    const auto all = Requests();
    ASSERT_EQ(all.size(), set.size() + 2) << why;
    EXPECT_EQ(std::multiset<std::string>(all.begin(), all.end() - 2), set) << why;
    EXPECT_EQ(std::vector<std::string>(all.end() - 2, all.end()), AfterTheSet) << why;
  }

  // Declared first, so the folder and preferences exist before the other members are built and are
  // the last of them to go.
  DataManagerFolder persistent{engine};
  testing_web::TestServer server;
  std::mutex mutex;
  std::map<std::string, int> failures;
  int pollStep = 0;
  NoServices services;
  ScenesDataLoader* loader = nullptr;
};

TEST_F(ScenesDataLoaderTest, TheMainSceneLoadsTheRequiredSetAndTheLeaderboardsOnlyInTheColosseum) {
  struct Case {
    const char* why;
    std::optional<std::int32_t> trophies;  // none: no user record
    bool leaderboardsCached;
    bool withLeaderboards;
  };
  // The cap is 4000 and reaching it is enough: 4000 trophies request the leaderboards, 100 do not.
  // Having no user record counts as being in the colosseum, and leaderboards already in the cache
  // are not requested again.
  const std::vector<Case> cases = {
      {"below the cap", 100, false, false},
      {"at the cap", 4000, false, true},
      {"above the cap", 9000, false, true},
      {"in the colosseum, leaderboards cached", 9000, true, false},
      {"no user record counts as the colosseum", std::nullopt, false, true},
  };
  for (const auto& c : cases) {
    // Without a record the user id is the cached one.
    DataManagerBase::Cache().RemoveData<backend::UserData>();
    if (c.trophies) {
      backend::UserData user;
      user._id = "u1";
      user.trophies = *c.trophies;
      DataManagerBase::SetUserData(user, std::string("t"));
    }
    auto* boards = backend::LeaderboardsDataManager::Instance();
    // The previous case may have left leaderboards in the cache, which would suppress the calls
    // expected now.
    DataManagerBase::Cache().RemoveData<backend::LeaderboardUiData>();
    if (c.leaderboardsCached) boards->SetLeaderboardUiData(std::make_shared<backend::LeaderboardUiData>());
    // The server keeps its record across cases, so a case looks only at the requests from this
    // position on.
    const auto before = server.Requests().size();
    loader->BeginDataLoad("MainScene");
    EXPECT_TRUE(loader->IsLoadingData()) << "set before BeginDataLoad returns: " << c.why;
    RunLoad();
    EXPECT_FALSE(loader->HasErrors()) << c.why;
    auto expected = RequiredCalls;
    if (c.withLeaderboards) expected.insert(LeaderboardCalls.begin(), LeaderboardCalls.end());
    const auto all = Requests();
    const std::vector<std::string> these(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // Five required calls plus the closing two make 7, or 9 with the leaderboards. This has to be
    // an ASSERT, since the lines below step back two from the end.
    ASSERT_EQ(these.size(), expected.size() + 2) << c.why;
    EXPECT_EQ(std::multiset<std::string>(these.begin(), these.end() - 2), expected) << c.why;
    EXPECT_EQ(std::vector<std::string>(these.end() - 2, these.end()), AfterTheSet) << c.why;
    EXPECT_EQ(boards->GetLeaderboardUiData() != nullptr, c.withLeaderboards || c.leaderboardsCached) << "cached: " << c.why;
  }
  EXPECT_NE(backend::PurchasesDataManager::Instance()->GetInAppPurchases(), nullptr);
  EXPECT_NE(backend::SpecialEventsDataManager::Instance()->GetEventsUiData(), nullptr);
  // The token refresh was answered with an empty object, and the request after it still carries
  // the original token.
  EXPECT_EQ(server.Last().Headers.find("authorization")->second, "Bearer t");
}

TEST_F(ScenesDataLoaderTest, OtherScenesLoadNothingAndClearTheError) {
  // A failed load comes first so that there is an error for the other scenes to clear.
  Fail("/admin-settings/");
  loader->BeginDataLoad("MainScene");
  RunLoad();
  ASSERT_TRUE(loader->HasErrors());
  const auto before = server.Requests().size();
  // Scene names are matched exactly: "mainscene" in lower case loads nothing.
  for (const char* scene : {"StartScene", "LoadingScene", "mainscene", ""}) {
    loader->BeginDataLoad(scene);
    EXPECT_FALSE(loader->IsLoadingData()) << scene;
    EXPECT_FALSE(loader->HasErrors()) << scene;
  }
  // Ten more frames give a request started late the chance to show up.
  Steps(10);
  EXPECT_EQ(server.Requests().size(), before);
}

TEST_F(ScenesDataLoaderTest, FailuresOfTheLoadAndWhatTheyCost) {
  struct Case {
    const char* why;
    std::vector<std::string> failing;
    int status;
    bool error;
    std::map<std::string, int> requestsOf;  // request counts of some routes
    int signIns;
  };
  // In the first row the failing call is sent in three passes, while a call that succeeded is not
  // repeated and the closing two are not sent at all. A leaderboard failure is neither retried nor
  // reported as an error. The closing calls get one attempt each, and the second is sent even if
  // the first fails. In the last row three 401 answers lead to a single new sign-in.
  const std::vector<Case> cases = {
      {"a required call failing every pass", {"/admin-settings/"}, 500, true,
       {{"GET /admin-settings/", 3}, {"GET /logic/daily-missions-ui", 1}, {"POST /users/user-token", 0},
        {"POST /user-actions/user/", 0}}, 0},
      {"a failing leaderboard call alone", {"/logic/leaderboard-ui/u1"}, 500, false,
       {{"GET /logic/leaderboard-ui/u1", 1}, {"POST /user-actions/user/", 1}}, 0},
      {"a failing token refresh still requests the user actions", {"/users/user-token"}, 500, true,
       {{"POST /users/user-token", 1}, {"POST /user-actions/user/", 1}}, 0},
      {"failing user actions", {"/user-actions/user/"}, 500, true, {{"POST /user-actions/user/", 1}}, 0},
      {"an expired session on a required call signs in again once", {"/logic/events-ui/u1"}, 401, true,
       {{"GET /logic/events-ui/u1", 3}}, 1},
  };
  for (const auto& c : cases) {
    {
      // The inner block releases the lock before Fail takes the same mutex; a std::mutex must not
      // be locked twice by one thread.
      std::lock_guard lock(mutex);
      failures.clear();
    }
    for (const auto& path : c.failing) Fail(path, c.status);
    // Above the cap, so the leaderboard calls are part of every case. Set again each time, because
    // a load or a new sign-in can replace the user record.
    DataManagerBase::GetUserData()->trophies = 9000;
    DataManagerBase::Cache().RemoveData<backend::LeaderboardUiData>();
    const auto before = server.Requests().size();
    loader->BeginDataLoad("MainScene");
    RunLoad();
    EXPECT_EQ(loader->HasErrors(), c.error) << c.why;
    const auto all = Requests();
    for (const auto& [route, count] : c.requestsOf) {
      EXPECT_EQ(std::count(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(), route), count)
          << c.why << ": " << route;
    }
    // The shared re-sign-in of the log-in manager: a guest sign-up, as its token was cleared.
    EXPECT_EQ(std::count(all.begin() + static_cast<std::ptrdiff_t>(before), all.end(), "POST /users/new-user-guest"),
              c.signIns)
        << c.why;
  }
}

}  // namespace
}  // namespace client

namespace client {
namespace {

// Reports no services until identity is set and one afterwards. With at most one service,
// ServiceAt can ignore its index.
class IdentityOnly final : public IServiceProvider {
 public:
  backend::Authentication* identity = nullptr;

 protected:
  std::size_t ServiceCount() const override { return identity != nullptr ? 1 : 0; }
  IService* ServiceAt(std::size_t) const override { return identity; }
};

// The same load against the loopback backend's own routes and the identity service, on a fresh
// device: the load signs the guest in first.
class ScenesDataLoaderBackendTest : public enginetest::EngineFixture {
 protected:
  ScenesDataLoaderBackendTest() {
    services::IdentityOptions identityOptions;
    identityOptions.Log = [](const std::string&) {};
    identity = std::make_unique<services::IdentityServer>(identityOptions, testidentity::Key());
    // Port 0 lets the system pick a free port and Start returns it, so the service must be running
    // before its address can be put together.
    backend::Authentication::IdentityUrl() = "http://127.0.0.1:" + std::to_string(identity->Start(0));
    // Stored in the registry before Initialize, so the provider passed there already lists the
    // component itself.
    registry.identity = engine.CreateObject("Services")->AddComponent<backend::Authentication>();
    registry.identity->Initialize(registry);
    // Of the hooks only the one returning the service provider is filled in. It captures this,
    // which is why the destructor has to remove the hooks.
    InstallBackendHooks({{}, {}, {}, [this]() -> IServiceProvider* { return &registry; }, {}, {}, {}, {}, {}});
    services::BackendOptions options;
    options.ContentFolder = BATTLE_CONTENT_DIR;
    // Belongs to the key the identity service was started with, so the backend can check the
    // sign-ins that service issues.
    options.IdentityPublicKey = testidentity::PublicKey();
    options.Log = [](const std::string&) {};
    server = std::make_unique<services::BackendServer>(options);
    // The trailing slash is needed: routes are appended as they are, as with "ip" on the next
    // line.
    backend::WebRequestsDataProvider::URL_BASE() = "http://127.0.0.1:" + std::to_string(server->Start(0)) + "/";
    backend::TaskUtils::PublicIpUrl() = backend::WebRequestsDataProvider::URL_BASE() + "ip";
    backend::DebugLog::SetSink({}, false);
    pollStep = engine.AddFrameStep([] {
      if (backend::WebRequests::Client().InFlight() > 0) backend::WebRequests::Poll(5);
    });
    loader = engine.CreateObject("Loader")->AddComponent<ScenesDataLoader>();
    loader->Initialize(services);
  }
  ~ScenesDataLoaderBackendTest() override {
    engine.RemoveFrameStep(pollStep);
    // Taken out while registry, which the hook points to, still exists.
    RemoveBackendHooks();
    server->Stop();
    identity->Stop();
    MainSceneDataStandIn::Get().Reset();
  }
  void RunLoad() {
    for (int frame = 0; frame < 4000 && loader->IsLoadingData(); ++frame) Step(0.25);
    ASSERT_FALSE(loader->IsLoadingData()) << "the load never ended";
  }

  DataManagerFolder persistent{engine};
  std::unique_ptr<services::IdentityServer> identity;
  IdentityOnly registry;
  std::unique_ptr<services::BackendServer> server;
  int pollStep = 0;
  NoServices services;
  ScenesDataLoader* loader = nullptr;
};

// No user or token is set up beforehand, so the first load has to sign a guest in before its
// requests can succeed.
TEST_F(ScenesDataLoaderBackendTest, AGuestLoadsEveryDocumentAndAFailingRouteRestarts) {
  auto& data = MainSceneDataStandIn::Get();
  data.Reset();
  loader->BeginDataLoad("MainScene");
  RunLoad();
  EXPECT_FALSE(loader->HasErrors());
  EXPECT_TRUE(backend::LoginDataManager::Instance()->IsSignedIn()) << "the missing log-in data signed the guest in";
  EXPECT_TRUE(DataManagerBase::HasToken());
  const auto admin = SettingsDataManager::Instance()->GetAdminSettings();
  // An ASSERT because admin is dereferenced further down for the cap.
  ASSERT_NE(admin, nullptr);
  EXPECT_NE(SettingsDataManager::Instance()->GetUserActions(), nullptr);
  EXPECT_NE(backend::PurchasesDataManager::Instance()->GetInAppPurchases(), nullptr);
  EXPECT_NE(backend::ChestsDataManager::Instance()->GetChestsRewardDataByArena(), nullptr);
  EXPECT_NE(backend::DailyMissionsDataManager::Instance()->GetDailyMissionsData(), nullptr);
  EXPECT_NE(backend::SpecialEventsDataManager::Instance()->GetEventsUiData(), nullptr);
  auto* boards = backend::LeaderboardsDataManager::Instance();
  // The guest's trophies come from the backend, so the expectation follows whatever InColiseum
  // reports and does not assume a side.
  EXPECT_EQ(boards->GetLeaderboardUiData() != nullptr, data.InColiseum());

  // Exactly at the cap, the lowest value that counts as the colosseum. The cached leaderboards are
  // removed next so that the second load has to fetch them.
  DataManagerBase::GetUserData()->trophies = admin->capTrophies;
  DataManagerBase::Cache().RemoveData<backend::LeaderboardUiData>();
  loader->BeginDataLoad("MainScene");
  RunLoad();
  EXPECT_FALSE(loader->HasErrors());
  EXPECT_NE(boards->GetLeaderboardUiData(), nullptr) << "in the colosseum";
  EXPECT_NE(boards->GetLeaderboardRewardsData(), nullptr);

  // The route is given without a leading slash here. It belongs to the required set, so its
  // failure must be reported even though earlier loads left daily missions in the cache.
  server->FailRoute("logic/daily-missions-ui", 503);
  loader->BeginDataLoad("MainScene");
  RunLoad();
  EXPECT_TRUE(loader->HasErrors());
}

}  // namespace
}  // namespace client
